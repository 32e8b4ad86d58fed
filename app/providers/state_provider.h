#pragma once

#include "providers/provider.h"

namespace tamiro {

template <class T> class StateProvider;

// Writes a StateProvider cell inside one container.
template <class T> class StateController {
public:
    StateController(ProviderContainer &container, const StateProvider<T> &provider)
        : m_container(&container)
        , m_provider(&provider)
    {
    }

    T state() const { return m_container->read(*m_provider); }
    void set(T value)
    {
        ValueElement<T> &element = m_container->elementFor(*m_provider);
        element.setValue(std::move(value));
        m_container->scheduleDisposeCheck(&element);
    }
    template <class F> void update(F &&change) { set(change(state())); }

private:
    ProviderContainer *m_container;
    const StateProvider<T> *m_provider;
};

// A writable cell: starts at the value of its build function and is then set through its
// controller. Setting an equal value notifies nobody.
template <class T> class StateProvider : public ValueProvider<T> {
public:
    using Build = std::function<T(Ref)>;

    StateProvider(QString name, CellLifetime lifetime, Build initial)
        : ValueProvider<T>(std::move(name), lifetime)
        , m_initial(std::move(initial))
    {
    }
    StateProvider(QString name, T initial = T())
        : StateProvider(std::move(name), CellLifetime::Kept, [initial](Ref) { return initial; })
    {
    }

    StateController<T> controller(ProviderContainer &container) const
    {
        return StateController<T>(container, *this);
    }

    // Starts the cell at `value` instead (it stays writable).
    Override overrideWithValue(T value) const
    {
        return {this, std::make_shared<StateProvider>(this->name(), this->lifetime(),
                                                      [value](Ref) { return value; })};
    }

    std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                               const ProviderBase &origin) const override
    {
        return std::make_shared<Element>(container, origin, m_initial, Element::Failure::Propagate);
    }

private:
    using Element = BuiltElement<T>;

    Build m_initial;
};

} // namespace tamiro
