// Feeds arbitrary requests through the devserver's router and handlers (a real service on an
// in-memory database with the demo data): a request line ("METHOD target"), header lines up
// to an empty line, then the body. The first byte picks one of the demo users' tokens (or
// none). An answer of any status is fine; a crash, a sanitizer report, a hang or a 500 (an
// exception a handler did not expect) is a finding.

#include "demo_seed.h"
#include "http_front.h"
#include "service.h"
#include "store.h"
#include "test_mode.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace tamiro::devserver;

namespace {

struct Fixture {
    Store store;
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpFront> front;
    QList<QByteArray> tokens;
};

Fixture *fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    fixture = new Fixture;
    if (!fixture->store.open(QStringLiteral(":memory:")))
        std::abort();
    ServiceConfig config;
    config.appKey = QStringLiteral("fuzz");
    config.appSecret = "fuzz";
    fixture->service = std::make_unique<Service>(fixture->store, nullptr, nullptr, config);
    fixture->service->origin = QUrl(QStringLiteral("http://127.0.0.1:1"));
    seedDemo(*fixture->service);
    fixture->front = std::make_unique<HttpFront>(nullptr);
    Service *service = fixture->service.get();
    fixture->front->setAuthenticator(
        [service](const QByteArray &token) { return service->userForToken(token); });
    registerAuthRoutes(*fixture->front, *service);
    registerRoomRoutes(*fixture->front, *service);
    registerMessageRoutes(*fixture->front, *service);
    registerMiscRoutes(*fixture->front, *service);
    for (qint64 user : {1, 4, 10, 11})
        fixture->tokens.append(service->issueToken(user).toLatin1());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray token = data[0] % 5 < 4 ? fixture->tokens.at(data[0] % 5) : QByteArray();
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype headEnd = input.indexOf("\n\n");
    const QByteArray head = headEnd < 0 ? input : input.left(headEnd);
    const QByteArray body = headEnd < 0 ? QByteArray() : input.mid(headEnd + 2);
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray requestLine = lines.first();
    const qsizetype space = requestLine.indexOf(' ');
    const QString method = QString::fromLatin1(space < 0 ? requestLine : requestLine.left(space));
    const QByteArray target = space < 0 ? QByteArray("/") : requestLine.mid(space + 1);

    QList<QPair<QByteArray, QByteArray>> headers;
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token});
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    const QUrl url = QUrl::fromEncoded(QByteArray("http://127.0.0.1:1") + target);
    Request request = HttpFront::makeRequest(method, url, headers, body);
    const Reply reply = fixture->front->dispatch(request);
    if (reply.status == 500)
        std::abort();
    return 0;
}
