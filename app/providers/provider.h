#pragma once

#include "providers/provider_container.h"

namespace tamiro {

// The element of a cell whose value is what a build function returns (computed and writable
// cells alike). The function belongs to the cell's definition, which outlives its elements.
template <class T> class BuiltElement : public ValueElement<T> {
public:
    using Build = std::function<T(Ref)>;
    // A computed cell keeps a failed build for its readers; a writable cell's start value is
    // not expected to fail and lets the failure through.
    enum class Failure { KeepForReaders, Propagate };

    BuiltElement(ProviderContainer &container, const ProviderBase &origin, const Build &build,
                 Failure failure)
        : ValueElement<T>(container, origin)
        , m_build(build)
        , m_failure(failure)
    {
    }

protected:
    void performBuild() override
    {
        Ref ref(this->weak_from_this(), this->generation(), &this->container());
        if (m_failure == Failure::Propagate) {
            this->setValue(m_build(ref));
            return;
        }
        try {
            this->setValue(m_build(ref));
        } catch (...) {
            // Readers get the failure when they read.
            this->setBuildError(std::current_exception());
        }
    }

private:
    const Build &m_build;
    Failure m_failure;
};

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
        return std::make_shared<Element>(container, origin, m_build,
                                         Element::Failure::KeepForReaders);
    }

private:
    using Element = BuiltElement<T>;

    Build m_build;
};

} // namespace tamiro
