/*
 * Runs the dependency graph between cells: elements are created on first access, rebuilt when an
 * input changes and discarded when no longer needed. Each rebuild drops its old edges and collects
 * new ones as the build function watches cells. Edges are raw pointers held on both sides, so they
 * must be added and removed in pairs. Unwatched auto-dispose cells are queued and discarded later
 * from a zero-delay timer.
 */
#include "providers/provider_container.h"

namespace tamiro {

// --- ElementBase ---

ElementBase::ElementBase(ProviderContainer &container, const ProviderBase &origin)
    : m_container(container)
    , m_origin(origin)
{
}

ElementBase::~ElementBase() = default;

void ElementBase::build()
{
    if (m_building) {
        // An input changed while we compute (e.g. a cell written during our build): compute
        // once more afterwards so the value reflects it.
        m_rebuildRequested = true;
        return;
    }
    // A dispose callback or a listener may discard this cell, dropping the container's reference
    // while the loop still runs.
    auto keepAlive = shared_from_this();
    do {
        m_rebuildRequested = false;
        runDisposeCallbacks();
        // Starts again with no inputs, so one that the new build does not watch stops triggering
        // rebuilds. One that is watched again is linked before the queued dispose check looks at
        // it.
        detachDependencies();
        ++m_generation;
        m_building = true;
        beginBuild();
        try {
            performBuild();
        } catch (...) {
            // The cell kinds catch their own failures; this only keeps the flags straight.
            m_building = false;
            endBuild();
            throw;
        }
        m_building = false;
        // Notifies only after m_building is cleared, so a rebuild requested by a listener runs at
        // once instead of being deferred.
        endBuild();
    } while (m_rebuildRequested && !m_disposed);
}

void ElementBase::runDisposeCallbacks()
{
    auto callbacks = std::exchange(m_disposeCallbacks, {});
    for (auto &callback : callbacks)
        callback();
}

void ElementBase::detachDependencies()
{
    auto dependencies = std::exchange(m_dependencies, {});
    for (ElementBase *dependency : dependencies) {
        dependency->m_dependents.erase(this);
        m_container.scheduleDisposeCheck(dependency);
    }
}

void ElementBase::rebuildDependents()
{
    // Works on a copy because a rebuild edits m_dependents: when B, which watches A, is rebuilt,
    // it erases itself from A's set and may insert itself again. Weak pointers cover a dependent
    // that an earlier rebuild destroyed.
    std::vector<std::weak_ptr<ElementBase>> dependents;
    dependents.reserve(m_dependents.size());
    for (ElementBase *dependent : m_dependents)
        dependents.push_back(dependent->weak_from_this());
    for (const auto &weak : dependents) {
        if (auto dependent = weak.lock(); dependent && !dependent->m_disposed)
            dependent->build();
    }
}

// --- Ref ---

ElementBase *Ref::current() const
{
    auto element = m_element.lock();
    // A Ref made at generation 3 yields null here once the cell has moved on to generation 4.
    if (!element || element->isDisposed() || element->generation() != m_generation)
        return nullptr;
    return element.get();
}

void Ref::onDispose(std::function<void()> callback) const
{
    if (ElementBase *element = current())
        element->m_disposeCallbacks.push_back(std::move(callback));
    else
        callback();
}

void Ref::invalidate(const ProviderBase &provider) const
{
    m_container->invalidate(provider);
}

// --- ProviderContainer ---

ProviderContainer::ProviderContainer(std::vector<Override> overrides, QObject *parent)
    : QObject(parent)
    , m_overrides(std::move(overrides))
{
    m_disposeTimer.setSingleShot(true);
    m_disposeTimer.setInterval(0);
    connect(&m_disposeTimer, &QTimer::timeout, this, &ProviderContainer::runDisposeChecks);
}

ProviderContainer::~ProviderContainer()
{
    m_shuttingDown = true;
    m_disposeTimer.stop();
    // Run every cleanup first (they may close subscriptions on other cells, or end work that
    // then reports to other cells: every cell is already disposed by then), then let the
    // values go.
    for (auto &[provider, element] : m_elements)
        element->m_disposed = true;
    for (auto &[provider, element] : m_elements) {
        element->runDisposeCallbacks();
        element->performDispose();
    }
    // Edges are raw pointers, so none may remain while the elements are destroyed one after
    // another.
    for (auto &[provider, element] : m_elements) {
        element->m_dependencies.clear();
        element->m_dependents.clear();
    }
    m_elements.clear();
}

const Override *ProviderContainer::overrideFor(const ProviderBase &provider) const
{
    for (const Override &o : m_overrides) {
        if (o.target == &provider)
            return &o;
        // A cell outside a family has a null family, and so does an override of a single cell;
        // without the null test those two would match each other.
        if (o.family && o.family == provider.family())
            return &o;
    }
    return nullptr;
}

ElementBase &ProviderContainer::element(const ProviderBase &provider)
{
    if (auto it = m_elements.find(&provider); it != m_elements.end())
        return *it->second;
    if (m_shuttingDown)
        throw std::logic_error("cell read while the container shuts down");

    std::shared_ptr<const ProviderBase> replacement;
    if (const Override *o = overrideFor(provider))
        replacement = o->replacement ? o->replacement : o->familyFactory(provider);
    const ProviderBase &definition = replacement ? *replacement : provider;

    std::shared_ptr<ElementBase> created = definition.createElement(*this, provider);
    // The element may hold references into the replacement, as BuiltElement does to its build
    // function, so it must own it.
    created->m_definitionKeepAlive = std::move(replacement);
    // Registered before it is built, so a cell that reads itself through a cycle on its first
    // build finds this element and gets the logic_error from value() instead of recursing without
    // end.
    m_elements.emplace(&provider, created);
    created->build();
    return *created;
}

void ProviderContainer::addDependency(ElementBase *dependent, ElementBase *dependency)
{
    dependent->m_dependencies.insert(dependency);
    dependency->m_dependents.insert(dependent);
}

bool ProviderContainer::exists(const ProviderBase &provider) const
{
    return m_elements.contains(&provider);
}

void ProviderContainer::invalidate(const ProviderBase &provider)
{
    auto it = m_elements.find(&provider);
    if (it == m_elements.end() || it->second->isDisposed())
        return;
    std::shared_ptr<ElementBase> element = it->second;
    if (element->isListened())
        element->build();
    else
        disposeElement(element.get());
}

void ProviderContainer::invalidateFamily(const void *family)
{
    // Collected first, since invalidate can add or erase entries of m_elements.
    std::vector<const ProviderBase *> members;
    for (const auto &[provider, element] : m_elements) {
        if (provider->family() == family)
            members.push_back(provider);
    }
    for (const ProviderBase *member : members)
        invalidate(*member);
}

void ProviderContainer::scheduleDisposeCheck(ElementBase *element)
{
    if (m_shuttingDown || !element->origin().isAutoDispose() || element->isDisposed())
        return;
    m_pendingDisposeChecks.push_back(element->weak_from_this());
    if (!m_disposeTimer.isActive())
        m_disposeTimer.start();
}

void ProviderContainer::runDisposeChecks()
{
    // Disposing a cell can leave its own inputs unwatched; those are checked in the same pass.
    while (!m_pendingDisposeChecks.empty()) {
        auto pending = std::exchange(m_pendingDisposeChecks, {});
        for (const auto &weak : pending) {
            auto element = weak.lock();
            if (element && !element->isDisposed() && !element->isListened())
                disposeElement(element.get());
        }
    }
}

void ProviderContainer::disposeElement(ElementBase *element)
{
    auto keepAlive = element->shared_from_this();
    const QString name = element->origin().name();
    // Set before the callbacks, so the cell's Refs are no longer mounted and work that ends during
    // cleanup can tell that the cell is gone.
    element->m_disposed = true;
    element->runDisposeCallbacks();
    element->performDispose();
    element->detachDependencies();
    for (ElementBase *dependent : element->m_dependents)
        dependent->m_dependencies.erase(element);
    element->m_dependents.clear();
    m_elements.erase(&element->origin());
    emit cellDisposed(name);
}

void ProviderContainer::bindToContext(QObject *context, Subscription subscription)
{
    // Subscription is move-only, so the handler shares it. If the container goes first, the later
    // close finds the element expired and does nothing.
    auto held = std::make_shared<Subscription>(std::move(subscription));
    // The connection (and with it the subscription) ends when the context is destroyed.
    QObject::connect(context, &QObject::destroyed, [held] { held->close(); });
}

} // namespace tamiro
