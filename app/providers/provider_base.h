#pragma once

#include <QString>
#include <QtGlobal>

#include <any>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tamiro {

class ProviderContainer;
class ElementBase;

// How long a cell's value lives once created.
enum class CellLifetime {
    Kept,        // until the container ends
    AutoDispose, // until nothing listens to it any more (no listener, no dependent cell)
};

// The definition of a cell: a process-wide constant (or a member of a family) that says how
// to compute a value. The value itself lives in an element inside a ProviderContainer, so
// the same definition serves every container (the application's and each test's).
class ProviderBase {
public:
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    QString name() const { return m_name; }
    CellLifetime lifetime() const { return m_lifetime; }
    bool isAutoDispose() const { return m_lifetime == CellLifetime::AutoDispose; }

    // The family this cell belongs to and its key there (null / empty for a single cell).
    const void *family() const { return m_family; }
    const std::any &familyKey() const { return m_familyKey; }

    // Creates the element that holds this definition's value in `container`. `origin` is the
    // definition the element is registered for: itself, or the cell this one overrides.
    virtual std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                                       const ProviderBase &origin) const = 0;

protected:
    ProviderBase(QString name, CellLifetime lifetime)
        : m_name(std::move(name))
        , m_lifetime(lifetime)
    {
    }

private:
    template <class Key, class P> friend class ProviderFamily;

    QString m_name;
    CellLifetime m_lifetime;
    const void *m_family = nullptr;
    std::any m_familyKey;
};

// Replaces a cell (or every member of a family) inside one container; made by the cells'
// overrideWith / overrideWithValue and handed to the ProviderContainer constructor.
struct Override {
    const ProviderBase *target = nullptr;
    std::shared_ptr<const ProviderBase> replacement;

    const void *family = nullptr;
    std::function<std::shared_ptr<const ProviderBase>(const ProviderBase &member)> familyFactory;
};

// A listener registration. Closing it (or destroying it) stops the callbacks; an
// auto-disposed cell without other listeners is then discarded.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> close)
        : m_close(std::move(close))
    {
    }
    ~Subscription() { close(); }
    Subscription(Subscription &&other) noexcept
        : m_close(std::exchange(other.m_close, nullptr))
    {
    }
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            close();
            m_close = std::exchange(other.m_close, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

    bool isActive() const { return static_cast<bool>(m_close); }
    void close()
    {
        if (auto close = std::exchange(m_close, nullptr))
            close();
    }

private:
    std::function<void()> m_close;
};

// The value holder of one cell inside one container. Tracks which cells it watches and
// which watch it, its listeners, and its dispose callbacks. Typed behaviour lives in
// ValueElement<V> and the element of each cell kind.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(ProviderContainer &container, const ProviderBase &origin);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    const ProviderBase &origin() const { return m_origin; }
    ProviderContainer &container() const { return m_container; }
    // Changes with every build: work started by an older build checks it and drops its result.
    quint64 generation() const { return m_generation; }
    bool isDisposed() const { return m_disposed; }
    bool isBuilding() const { return m_building; }
    // Something keeps this cell alive: a listener or a cell that watches it.
    bool isListened() const { return !m_dependents.empty() || listenerCount() > 0; }

protected:
    virtual void performBuild() = 0;
    // Around performBuild: the typed element remembers the value before and notifies once
    // after, so a build that settles at once (a cached answer) notifies a single change.
    virtual void beginBuild() = 0;
    virtual void endBuild() = 0;
    virtual void performDispose() {}
    virtual int listenerCount() const = 0;

    // Recomputes every cell that watches this one (called when the value changed).
    void rebuildDependents();

private:
    friend class ProviderContainer;
    friend class Ref;

    void build();
    void runDisposeCallbacks();
    void detachDependencies();

    ProviderContainer &m_container;
    const ProviderBase &m_origin;
    std::shared_ptr<const ProviderBase> m_definitionKeepAlive; // an override's definition
    quint64 m_generation = 0;
    bool m_building = false;
    bool m_rebuildRequested = false;
    bool m_disposed = false;
    std::set<ElementBase *> m_dependencies;
    std::set<ElementBase *> m_dependents;
    std::vector<std::function<void()>> m_disposeCallbacks;
};

} // namespace tamiro
