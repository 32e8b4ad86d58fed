#pragma once

// Failure injection and observation for client tests. Nothing here is active unless a test
// (in-process) or the executable's --test-mode control routes ask for it.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <optional>

namespace tamiro::devserver {

class PusherServer;

class TestMode : public QObject {
    Q_OBJECT
public:
    struct PathRule {
        int status = 0; // 0: handle normally (after the delay)
        std::chrono::milliseconds delay{0};
        QString message;
    };

    struct RecordedRequest {
        QString method;
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    explicit TestMode(PusherServer *realtime, QObject *parent = nullptr);
    // The realtime server whose sockets the socket switches act on (set by DevServer::start).
    void attachRealtime(PusherServer *realtime);

    // Answer every request to `path` (exact path, query ignored; any method unless `method` is
    // given) with `status` and {"message": message}.
    void failPath(const QString &path, int status, const QString &method = {},
                  const QString &message = QStringLiteral("Injected failure"));
    // Hold requests to `path` back for `delay`, then answer them (normally, or with the status
    // set by failPath).
    void delayPath(const QString &path, std::chrono::milliseconds delay,
                   const QString &method = {});
    // Hold back only the requests to `path` whose query item `item` is `value` (decoded), so
    // that the answer to one query of a search arrives after the answers to later ones.
    void delayQuery(const QString &path, const QString &item, const QString &value,
                    std::chrono::milliseconds delay);
    // Removes the rules of `path`, the query rules included.
    void clearPath(const QString &path);
    // Back to normal: no rules, sockets get connection_established, default versions.
    void reset();
    // The rule for a request: a matching query rule's delay (with the status of the path's
    // rule, if any), else the path's rule.
    std::optional<PathRule> ruleFor(const QString &method, const QString &path,
                                    const QUrlQuery &query = {}) const;

    // Realtime: close every open WebSocket; stop (or resume) confirming new connections.
    void dropAllWebSockets();
    void setSendConnectionEstablished(bool send);
    // Stop (or resume) answering the clients' pings, as a half-open connection would.
    void setAnswerPings(bool answer);

    // The "app_versions" that /api/mobile/auth/me announces; unset, the devserver announces the
    // build's own version (no update offered).
    void setAppVersions(const QJsonObject &versions);
    std::optional<QJsonObject> appVersions() const { return m_appVersions; }
    // The installer served at "/downloads/<fileName>".
    void setInstaller(const QByteArray &content, const QString &fileName);
    QByteArray installerContent() const { return m_installer; }
    QString installerFileName() const { return m_installerName; }

    // Every request the devserver received (the latest 2000), oldest first; bodies over 64 KiB
    // are not kept.
    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path, const QString &method = {}) const;
    void clearRequests() { m_requests.clear(); }
    void record(RecordedRequest request);

signals:
    void requestReceived(const QString &method, const QString &path);

private:
    struct QueryRule {
        QString path;
        QString item;
        QString value;
        std::chrono::milliseconds delay{0};
    };

    static QString key(const QString &method, const QString &path);
    PusherServer *m_realtime;
    bool m_sendEstablished = true;
    bool m_answerPings = true;
    QHash<QString, PathRule> m_rules;
    QList<QueryRule> m_queryRules;
    std::optional<QJsonObject> m_appVersions;
    QByteArray m_installer;
    QString m_installerName;
    QList<RecordedRequest> m_requests;
};

} // namespace tamiro::devserver
