#pragma once

#include "providers/provider_container.h"

namespace tamiro {

// A computed cell: its build function returns the value synchronously. Used for services
// (created once, inputs never change) and for values derived from other cells.
template <class T> class Provider : public ValueProvider<T> {
public:
    using Build = std::function<T(Ref)>;

    Provider(QString name, CellLifetime lifetime, Build build)
        : ValueProvider<T>(std::move(name), lifetime)
        , m_build(std::move(build))
    {
    }
    Provider(QString name, Build build)
        : Provider(std::move(name), CellLifetime::Kept, std::move(build))
    {
    }

    Override overrideWith(Build build) const
    {
        return {this, std::make_shared<Provider>(this->name(), this->lifetime(), std::move(build))};
    }
    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref) { return value; });
    }

    std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                               const ProviderBase &origin) const override
    {
        return std::make_shared<Element>(container, origin, *this);
    }

private:
    class Element : public ValueElement<T> {
    public:
        Element(ProviderContainer &container, const ProviderBase &origin,
                const Provider &definition)
            : ValueElement<T>(container, origin)
            , m_definition(definition)
        {
        }

    protected:
        void performBuild() override
        {
            Ref ref(this->weak_from_this(), this->generation(), &this->container());
            try {
                this->setValue(m_definition.m_build(ref));
            } catch (...) {
                // Readers get the failure when they read.
                this->setBuildError(std::current_exception());
            }
        }

    private:
        const Provider &m_definition;
    };

    Build m_build;
};

} // namespace tamiro
