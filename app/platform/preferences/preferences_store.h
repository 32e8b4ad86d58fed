#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tamiro {

// A write or read of the preferences store that the platform refused.
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's persistent key-value store for small settings (drafts and other
// preferences). Synchronous: the stores behind it are local and small. Failures throw
// PreferencesError.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // The text stored under `key`; none when there is no value or it is not text.
    virtual std::optional<QString> stringValue(const QString &key) = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Removes every key that starts with `prefix`.
    virtual void removeKeysStartingWith(const QString &prefix) = 0;
};

// The QSettings-backed store: the application's native settings (registry on Windows, an
// INI-style file under ~/.config on Linux), or an INI file at a given path.
class SettingsPreferencesStore : public PreferencesStore {
public:
    // The application's own settings (organisation and application name of the process).
    SettingsPreferencesStore();
    // An INI file at `filePath` (tests, portable setups).
    explicit SettingsPreferencesStore(const QString &filePath);

    std::optional<QString> stringValue(const QString &key) override;
    void setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void removeKeysStartingWith(const QString &prefix) override;

private:
    void commit();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace tamiro
