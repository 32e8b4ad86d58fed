/*
 * Holds the rules, switches and request log with which a test steers and watches the server. Rules
 * are stored per method and path or per query item, and ruleFor combines them into one answer for
 * a request. Socket switches are remembered here and passed on to the realtime server when one is
 * attached. record feeds the log that requestsTo searches, and reset restores the defaults but
 * keeps that log.
 */
#include "test_mode.h"

#include "pusher_server.h"

namespace tamiro::devserver {

namespace {
constexpr int kMaxRecorded = 2000;

QByteArray defaultInstaller()
{
    // Not a real installer: the update tests only download and hand it over.
    return QByteArrayLiteral("MZ tamiro-devserver placeholder installer\n");
}
} // namespace

// Returns the first header whose name matches in any letter case. A missing header and an empty
// one both give an empty array.
QByteArray TestMode::RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

TestMode::TestMode(PusherServer *realtime, QObject *parent)
    : QObject(parent)
    , m_realtime(realtime)
    , m_installer(defaultInstaller())
    , m_installerName(QStringLiteral("tamiro-update-setup.exe"))
{
}

// Replays the stored switches, so a test may set them before a realtime server is attached.
void TestMode::attachRealtime(PusherServer *realtime)
{
    m_realtime = realtime;
    if (m_realtime) {
        m_realtime->setSendConnectionEstablished(m_sendEstablished);
        m_realtime->setAnswerPings(m_answerPings);
    }
}

// "get" and "/a" give "GET /a". An empty method gives " /a", whose leading space marks the rule
// for any method.
QString TestMode::key(const QString &method, const QString &path)
{
    return method.toUpper() + QLatin1Char(' ') + path;
}

// Changes an existing rule in place, so a delay set earlier for the same method and path stays.
void TestMode::failPath(const QString &path, int status, const QString &method,
                        const QString &message)
{
    PathRule &rule = m_rules[key(method, path)];
    rule.status = status;
    rule.message = message;
}

void TestMode::delayPath(const QString &path, std::chrono::milliseconds delay,
                         const QString &method)
{
    m_rules[key(method, path)].delay = delay;
}

// Rules are tried in the order they were added, so a second one for the same path, item and value
// has no effect until clearPath or reset.
void TestMode::delayQuery(const QString &path, const QString &item, const QString &value,
                          std::chrono::milliseconds delay)
{
    m_queryRules.append(QueryRule{path, item, value, delay});
}

void TestMode::clearPath(const QString &path)
{
    m_queryRules.removeIf([&path](const QueryRule &rule) { return rule.path == path; });
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        // Takes everything after the first space, which finds the path in both "GET /a" and " /a"
        // and so removes the rules of all methods.
        if (it.key().section(QLatin1Char(' '), 1) == path)
            it = m_rules.erase(it);
        else
            ++it;
    }
}

void TestMode::reset()
{
    m_rules.clear();
    m_queryRules.clear();
    m_appVersions.reset();
    m_installer = defaultInstaller();
    m_installerName = QStringLiteral("tamiro-update-setup.exe");
    m_sendEstablished = true;
    m_answerPings = true;
    if (m_realtime) {
        m_realtime->setSendConnectionEstablished(true);
        m_realtime->setAnswerPings(true);
    }
}

// A rule for the exact method hides the any-method rule instead of merging with it: with a delay
// on "GET /a" and status 500 on " /a", a GET is only delayed. No match gives nullopt.
std::optional<TestMode::PathRule> TestMode::ruleFor(const QString &method, const QString &path,
                                                    const QUrlQuery &query) const
{
    std::optional<PathRule> rule;
    auto it = m_rules.constFind(key(method, path));
    if (it == m_rules.constEnd())
        it = m_rules.constFind(key(QString(), path));
    if (it != m_rules.constEnd())
        rule = *it;
    for (const QueryRule &queryRule : m_queryRules) {
        // The presence test keeps a missing item from matching a rule whose value is empty.
        if (queryRule.path != path || !query.hasQueryItem(queryRule.item) ||
            query.queryItemValue(queryRule.item, QUrl::FullyDecoded) != queryRule.value)
            continue;
        if (!rule)
            rule = PathRule{};
        // Replaces the path's delay instead of adding to it: 100 ms on the path and 500 ms here
        // make 500 ms. The status and message stay.
        rule->delay = queryRule.delay;
        break;
    }
    return rule;
}

void TestMode::dropAllWebSockets()
{
    if (m_realtime)
        m_realtime->dropAllConnections();
}

void TestMode::setSendConnectionEstablished(bool send)
{
    m_sendEstablished = send;
    if (m_realtime)
        m_realtime->setSendConnectionEstablished(send);
}

void TestMode::setAnswerPings(bool answer)
{
    m_answerPings = answer;
    if (m_realtime)
        m_realtime->setAnswerPings(answer);
}

void TestMode::setAppVersions(const QJsonObject &versions)
{
    m_appVersions = versions;
}

void TestMode::setInstaller(const QByteArray &content, const QString &fileName)
{
    m_installer = content;
    m_installerName = fileName;
}

QList<TestMode::RecordedRequest> TestMode::requestsTo(const QString &path,
                                                      const QString &method) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_requests)
        if (r.path == path &&
            (method.isEmpty() || r.method.compare(method, Qt::CaseInsensitive) == 0))
            out.append(r);
    return out;
}

void TestMode::record(RecordedRequest request)
{
    // Copied before the move below empties the request, as the signal still needs both.
    const QString method = request.method;
    const QString path = request.path;
    m_requests.append(std::move(request));
    if (m_requests.size() > kMaxRecorded)
        m_requests.removeFirst();
    // Emitted after storing, so a directly connected slot already finds the request in the log.
    emit requestReceived(method, path);
}

} // namespace tamiro::devserver
