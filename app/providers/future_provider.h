#pragma once

#include "providers/async_value.h"
#include "providers/provider_container.h"
#include "services/log.h"

#include <QCoroTask>

namespace tamiro {

namespace detail {

inline QString describeFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

template <class T> QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

} // namespace detail

// An asynchronous cell: its build function is a coroutine. The value is an AsyncValue:
// loading until the coroutine ends, then data or error. Built again (an input changed or an
// invalidation), the cell goes to loading with the previous data kept; the answer of an older
// build is dropped.
//
// A build function that is a coroutine must not capture anything (a lambda's captures do not
// live in the coroutine frame); take what it needs from the Ref and its parameters.
template <class T> class FutureProvider : public ValueProvider<AsyncValue<T>> {
public:
    using Build = std::function<QCoro::Task<T>(Ref)>;

    FutureProvider(QString name, CellLifetime lifetime, Build build)
        : ValueProvider<AsyncValue<T>>(std::move(name), lifetime)
        , m_build(std::move(build))
    {
    }

    Override overrideWith(Build build) const
    {
        return {this,
                std::make_shared<FutureProvider>(this->name(), this->lifetime(), std::move(build))};
    }
    // The cell holds `value` as data at once.
    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref) { return detail::readyTask<T>(value); });
    }

    std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                               const ProviderBase &origin) const override
    {
        return std::make_shared<Element>(container, origin, *this);
    }

private:
    class Element : public ValueElement<AsyncValue<T>> {
    public:
        Element(ProviderContainer &container, const ProviderBase &origin,
                const FutureProvider &definition)
            : ValueElement<AsyncValue<T>>(container, origin)
            , m_definition(definition)
        {
        }

    protected:
        void performBuild() override
        {
            const AsyncValue<T> previous = this->currentValue().value_or(AsyncValue<T>());
            this->setValue(AsyncValue<T>::loading().withPrevious(previous));
            Ref ref(this->weak_from_this(), this->generation(), &this->container());
            try {
                // Detached: it settles the cell, or drops its answer when the cell moved on.
                settle(this->weak_from_this(), this->generation(), m_definition.m_build(ref));
            } catch (...) {
                const auto error = std::current_exception();
                this->setValue(AsyncValue<T>::error(error, detail::describeFailure(error))
                                   .withPrevious(previous));
            }
        }

    private:
        static QCoro::Task<> settle(std::weak_ptr<ElementBase> weak, quint64 generation,
                                    QCoro::Task<T> task)
        {
            std::optional<AsyncValue<T>> outcome;
            try {
                outcome = AsyncValue<T>::data(co_await task);
            } catch (...) {
                const auto error = std::current_exception();
                outcome = AsyncValue<T>::error(error, detail::describeFailure(error));
            }
            auto element = weak.lock();
            if (!element || element->isDisposed() || element->generation() != generation)
                co_return;
            auto *self = static_cast<Element *>(element.get());
            const AsyncValue<T> previous = self->currentValue().value_or(AsyncValue<T>());
            self->setValue(outcome->withPrevious(previous));
        }

        const FutureProvider &m_definition;
    };

    Build m_build;
};

} // namespace tamiro
