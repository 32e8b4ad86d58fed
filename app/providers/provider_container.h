#pragma once

// The shared state container: a small dependency-tracking cache of named cells.
//
//   - A cell is created on its first read and computes its value then.
//   - A cell that watches other cells is computed again whenever one of them changes.
//   - Kept cells live as long as the container; auto-disposed cells are discarded once
//     nothing listens to them (no listener, no dependent cell) and computed afresh on the
//     next read. Disposal runs from the event loop, so reading an auto-disposed cell twice
//     in a row computes it once.
//   - Families are one definition with one cell per key (keys compare by value).
//   - Asynchronous cells hold an AsyncValue that keeps the previous data while fetching again.
//   - invalidate() discards a value: a listened cell computes again at once, any other on its
//     next read.
//
// Everything runs on the UI thread. The cell kinds are in provider.h, state_provider.h,
// future_provider.h, notifier_provider.h and provider_family.h.

#include "providers/provider_base.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <concepts>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tamiro {

template <class V> class ValueElement;

// A cell whose value, as readers see it, has the type V.
template <class V> class ValueProvider : public ProviderBase {
public:
    using ValueType = V;

protected:
    using ProviderBase::ProviderBase;
};

// What a cell's build function gets: watch / read / listen other cells, register cleanup.
// A copy stays valid after the build returns (coroutines take it by value); once the cell is
// built again or disposed, watch and listen no longer add dependencies and onDispose runs the
// callback at once. Watch inputs before the first co_await.
class Ref {
public:
    Ref(std::weak_ptr<ElementBase> element, quint64 generation, ProviderContainer *container)
        : m_element(std::move(element))
        , m_generation(generation)
        , m_container(container)
    {
    }

    // Reads a cell and computes this one again when it changes.
    template <class V> V watch(const ValueProvider<V> &provider) const;
    // Reads a cell once; later changes do not affect this one.
    template <class V> V read(const ValueProvider<V> &provider) const;
    // Runs `callback` on every change of `provider` while this build of the cell lives.
    template <class V, class F>
    void listen(const ValueProvider<V> &provider, F &&callback, bool fireImmediately = false) const;
    // Runs when this build of the cell ends (the cell is built again or disposed).
    void onDispose(std::function<void()> callback) const;
    void invalidate(const ProviderBase &provider) const;

    // Still the current build of a live cell.
    bool mounted() const { return current() != nullptr; }
    ProviderContainer &container() const { return *m_container; }

private:
    ElementBase *current() const;

    std::weak_ptr<ElementBase> m_element;
    quint64 m_generation;
    ProviderContainer *m_container;
};

// The element of every cell of value type V: the value, its listeners and change
// notification. A value that compares equal to the previous one notifies nobody.
template <class V> class ValueElement : public ElementBase {
public:
    using Listener = std::function<void(const V &previous, const V &next)>;
    using ElementBase::ElementBase;

    // The current value; rethrows a failure of a synchronous build.
    const V &value() const
    {
        if (m_buildError)
            std::rethrow_exception(m_buildError);
        if (!m_value)
            throw std::logic_error(
                ("cell read while it computes its own inputs: " + origin().name()).toStdString());
        return *m_value;
    }
    bool hasValue() const { return m_value.has_value(); }

    // Replaces the value and notifies when it differs. During a build it only stores.
    void setValue(V value)
    {
        std::optional<V> previous = std::exchange(m_value, std::move(value));
        m_buildError = nullptr;
        if (isBuilding())
            return;
        notifyIfChanged(previous);
    }

    quint64 addListener(Listener listener)
    {
        const quint64 id = m_nextListenerId++;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void removeListener(quint64 id) { m_listeners.erase(id); }

protected:
    void setBuildError(std::exception_ptr error) { m_buildError = std::move(error); }
    const std::optional<V> &currentValue() const { return m_value; }

private:
    static bool same(const std::optional<V> &a, const std::optional<V> &b)
    {
        if constexpr (std::equality_comparable<V>)
            return a == b;
        else
            return !a && !b;
    }

    void beginBuild() override { m_beforeBuild = m_value; }
    void endBuild() override
    {
        std::optional<V> previous = std::exchange(m_beforeBuild, std::nullopt);
        notifyIfChanged(previous);
    }
    int listenerCount() const override { return int(m_listeners.size()); }

    void notifyIfChanged(const std::optional<V> &previous)
    {
        if (!m_value || same(previous, m_value))
            return;
        // Keep ourselves alive: a listener may drop the last reference to the container's
        // interest in this cell.
        auto self = shared_from_this();
        rebuildDependents();
        const V next = *m_value;
        const V &prev = previous ? *previous : next;
        std::vector<quint64> ids;
        ids.reserve(m_listeners.size());
        for (const auto &entry : m_listeners)
            ids.push_back(entry.first);
        for (quint64 id : ids) {
            auto it = m_listeners.find(id);
            if (it == m_listeners.end())
                continue; // closed by an earlier listener
            Listener listener = it->second;
            listener(prev, next);
        }
    }

    std::optional<V> m_value;
    std::optional<V> m_beforeBuild;
    std::exception_ptr m_buildError;
    std::map<quint64, Listener> m_listeners;
    quint64 m_nextListenerId = 1;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, QObject *parent = nullptr);
    ~ProviderContainer() override;

    // Reads a cell once (creating it if needed). An auto-disposed cell that nobody listens
    // to is discarded again from the event loop.
    template <class V> V read(const ValueProvider<V> &provider)
    {
        ValueElement<V> &element = elementFor(provider);
        scheduleDisposeCheck(&element);
        return element.value();
    }

    // Calls `callback(next)` or `callback(previous, next)` on every change of the cell's
    // value, and once at once when `fireImmediately` (then previous == next). Keeps the cell
    // alive until the subscription is closed or destroyed.
    template <class V, class F>
    [[nodiscard]] Subscription listen(const ValueProvider<V> &provider, F &&callback,
                                      bool fireImmediately = false)
    {
        ValueElement<V> &element = elementFor(provider);
        typename ValueElement<V>::Listener listener;
        if constexpr (std::is_invocable_v<F, const V &, const V &>)
            listener = std::forward<F>(callback);
        else
            listener = [cb = std::forward<F>(callback)](const V &, const V &next) { cb(next); };
        const quint64 id = element.addListener(listener);
        std::weak_ptr<ElementBase> weak = element.shared_from_this();
        Subscription subscription([weak, id] {
            if (auto locked = weak.lock()) {
                static_cast<ValueElement<V> *>(locked.get())->removeListener(id);
                locked->container().scheduleDisposeCheck(locked.get());
            }
        });
        if (fireImmediately) {
            const V value = element.value();
            listener(value, value);
        }
        return subscription;
    }

    // Like listen(), for the lifetime of `context`: the subscription ends when it is
    // destroyed (convenient for view-models).
    template <class V, class F>
    void listen(const ValueProvider<V> &provider, QObject *context, F &&callback,
                bool fireImmediately = false)
    {
        bindToContext(context, listen(provider, std::forward<F>(callback), fireImmediately));
    }

    // Discards the cell's value: a listened cell computes again at once (an asynchronous one
    // keeps its previous data while fetching), any other on its next read.
    void invalidate(const ProviderBase &provider);
    // Invalidates every existing member of a family.
    void invalidateFamily(const void *family);

    // Whether the cell currently exists in this container (tests, diagnostics).
    bool exists(const ProviderBase &provider) const;
    int cellCount() const { return int(m_elements.size()); }

    // --- used by the cell kinds and Ref ---

    template <class V> ValueElement<V> &elementFor(const ValueProvider<V> &provider)
    {
        return static_cast<ValueElement<V> &>(element(provider));
    }
    ElementBase &element(const ProviderBase &provider);
    void addDependency(ElementBase *dependent, ElementBase *dependency);
    void scheduleDisposeCheck(ElementBase *element);

signals:
    // A cell was discarded (auto-dispose or invalidation without listeners).
    void cellDisposed(const QString &name);

private:
    static void bindToContext(QObject *context, Subscription subscription);
    void disposeElement(ElementBase *element);
    void runDisposeChecks();
    const Override *overrideFor(const ProviderBase &provider) const;

    std::vector<Override> m_overrides;
    std::map<const ProviderBase *, std::shared_ptr<ElementBase>> m_elements;
    std::vector<std::weak_ptr<ElementBase>> m_pendingDisposeChecks;
    QTimer m_disposeTimer;
    bool m_shuttingDown = false;
};

// --- Ref ---

template <class V> V Ref::watch(const ValueProvider<V> &provider) const
{
    ValueElement<V> &dependency = m_container->elementFor(provider);
    if (ElementBase *self = current())
        m_container->addDependency(self, &dependency);
    else
        m_container->scheduleDisposeCheck(&dependency);
    return dependency.value();
}

template <class V> V Ref::read(const ValueProvider<V> &provider) const
{
    return m_container->read(provider);
}

template <class V, class F>
void Ref::listen(const ValueProvider<V> &provider, F &&callback, bool fireImmediately) const
{
    if (!current())
        return;
    auto subscription = std::make_shared<Subscription>(
        m_container->listen(provider, std::forward<F>(callback), fireImmediately));
    onDispose([subscription] { subscription->close(); });
}

} // namespace tamiro
