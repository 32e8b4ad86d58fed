#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The releases the service announces for one client platform. Versions use the form that
// AppVersions::compare reads ("1.2.3+45").
class AppVersionInfo {
    Q_GADGET
    Q_PROPERTY(QString latest READ latest CONSTANT)
    Q_PROPERTY(QString minimum READ minimum CONSTANT)
    Q_PROPERTY(QVariant downloadUrl READ downloadUrlValue CONSTANT)
    Q_PROPERTY(QVariant releaseNotesUrl READ releaseNotesUrlValue CONSTANT)

public:
    AppVersionInfo() = default;
    static AppVersionInfo fromJson(const QJsonObject &json);

    // The newest release.
    QString latest() const { return m_latest; }
    // The oldest release still allowed to run.
    QString minimum() const { return m_minimum; }
    std::optional<QString> downloadUrl() const { return m_downloadUrl; }
    std::optional<QString> releaseNotesUrl() const { return m_releaseNotesUrl; }

    friend bool operator==(const AppVersionInfo &, const AppVersionInfo &) = default;

private:
    QVariant downloadUrlValue() const;
    QVariant releaseNotesUrlValue() const;

    QString m_latest = QStringLiteral("0.0.0+0");
    QString m_minimum = QStringLiteral("0.0.0+0");
    std::optional<QString> m_downloadUrl;
    std::optional<QString> m_releaseNotesUrl;
};

} // namespace tamiro
