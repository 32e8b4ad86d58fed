#pragma once

// The platform's preferences store in memory: drafts written by the screens under test never
// reach the user's own settings. The test can read and change them through `values`.

#include "platform/preferences/preferences_store.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tamiro::testing {

class MemoryPreferences final : public PreferencesStore {
public:
    std::optional<QString> stringValue(const QString &key) override
    {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    void setString(const QString &key, const QString &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
    void removeKeysStartingWith(const QString &prefix) override
    {
        values.removeIf([&](const auto &entry) { return entry.key().startsWith(prefix); });
    }

    QHash<QString, QString> values;
};

} // namespace tamiro::testing
