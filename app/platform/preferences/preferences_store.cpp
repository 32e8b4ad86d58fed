#include "platform/preferences/preferences_store.h"

#include <QMetaType>

namespace tamiro {

SettingsPreferencesStore::SettingsPreferencesStore()
    : m_settings(std::make_unique<QSettings>())
{
}

SettingsPreferencesStore::SettingsPreferencesStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

std::optional<QString> SettingsPreferencesStore::stringValue(const QString &key)
{
    // Pick up what another process of this user may have written.
    m_settings->sync();
    const QVariant value = m_settings->value(key);
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void SettingsPreferencesStore::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    commit();
}

void SettingsPreferencesStore::remove(const QString &key)
{
    m_settings->remove(key);
    commit();
}

void SettingsPreferencesStore::removeKeysStartingWith(const QString &prefix)
{
    m_settings->sync();
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        if (key.startsWith(prefix))
            m_settings->remove(key);
    commit();
}

void SettingsPreferencesStore::commit()
{
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw PreferencesError("the preferences store cannot be written");
    case QSettings::FormatError:
        throw PreferencesError("the preferences store is damaged");
    }
}

} // namespace tamiro
