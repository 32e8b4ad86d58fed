#pragma once

#include "providers/provider_container.h"

#include <vector>

namespace tamiro {

// One cell definition with one cell per key. Keys compare by value (Key needs ==), so two
// screens asking for the same key share one cell. P is the cell kind of each member
// (Provider<T>, FutureProvider<T>, ...).
template <class Key, class P> class ProviderFamily {
public:
    using MemberResult = std::invoke_result_t<typename P::Build, Ref>;
    using Build = std::function<MemberResult(Ref, Key)>;

    ProviderFamily(QString name, CellLifetime lifetime, Build build)
        : m_name(std::move(name))
        , m_lifetime(lifetime)
        , m_build(std::move(build))
    {
    }
    ProviderFamily(const ProviderFamily &) = delete;
    ProviderFamily &operator=(const ProviderFamily &) = delete;

    // The cell of `key`; the same definition for equal keys.
    const P &operator()(const Key &key) const
    {
        for (const auto &[memberKey, member] : m_members) {
            if (memberKey == key)
                return *member;
        }
        auto member = makeMember(m_name, m_lifetime, m_build, key);
        member->m_family = this;
        member->m_familyKey = key;
        m_members.emplace_back(key, std::move(member));
        return *m_members.back().second;
    }

    QString name() const { return m_name; }

    // Replaces every member in one container.
    Override overrideWith(Build build) const
    {
        Override o;
        o.family = this;
        o.familyFactory = [name = m_name, lifetime = m_lifetime, build](
                              const ProviderBase &member) -> std::shared_ptr<const ProviderBase> {
            return makeMember(name, lifetime, build, std::any_cast<Key>(member.familyKey()));
        };
        return o;
    }

    void invalidateAll(ProviderContainer &container) const { container.invalidateFamily(this); }

private:
    static std::unique_ptr<P> makeMember(const QString &name, CellLifetime lifetime,
                                         const Build &build, const Key &key)
    {
        return std::make_unique<P>(name, lifetime,
                                   [build, key](Ref ref) { return build(std::move(ref), key); });
    }

    QString m_name;
    CellLifetime m_lifetime;
    Build m_build;
    mutable std::vector<std::pair<Key, std::unique_ptr<P>>> m_members;
};

} // namespace tamiro
