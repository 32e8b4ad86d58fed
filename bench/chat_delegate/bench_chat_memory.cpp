// (c) Resident memory of the conversation screen: the demo room opened against an in-process
// devserver and scrolled through with its 50-odd messages, then a fresh screen of the same
// room with 5,000 messages in its timeline, scrolled through from the newest to the oldest.
// Prints the resident set after each. Run offscreen: QT_QPA_PLATFORM=offscreen.

#include "account_test_support.h"
#include "chat_page_fixture.h"
#include "qml_test_support.h"

#include "dev_server.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "screens/chat/chat_screen_state.h"

#include "resident_memory.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>

#include <cstdio>

using namespace tamiro;
using namespace tamiro::test;

namespace {

// `count` messages made from the fixture's records with fresh ids below `below`, oldest first.
QList<ChatMessage> olderMessages(int count, qint64 below)
{
    QFile file(QStringLiteral(TAMIRO_FIXTURE));
    file.open(QIODevice::ReadOnly);
    const QJsonArray records = QJsonDocument::fromJson(file.readAll())
                                   .object()
                                   .value(QStringLiteral("messages"))
                                   .toArray();
    QList<ChatMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject record = records.at(i % records.size()).toObject();
        record.insert(QStringLiteral("id"), below - count + i);
        record.insert(QStringLiteral("chat_room_id"), 2);
        // Keep the bodies distinct so no rendering is shared between rows.
        record.insert(QStringLiteral("body"), record.value(QStringLiteral("body")).toString() +
                                                  QStringLiteral(" (#%1)").arg(i));
        messages.append(ChatMessage::fromJson(record));
    }
    return messages;
}

// Scrolls from the newest row to the oldest in viewport steps, letting each frame draw.
void scrollThrough(QQuickView &view)
{
    QQuickItem *list = findItem(view.rootObject(), QStringLiteral("timeline"));
    const int count = list->property("count").toInt();
    for (int row = 0; row < count; row += 8) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                  Q_ARG(int, 1 /* ListView.Center */));
        QCoreApplication::processEvents();
        // The list releases rows scrolled away with deleteLater(). The application's event
        // loop deletes them; processEvents() called from main() outside any loop never does,
        // and without this every row ever shown stayed alive (over 1 GB for 5,000 rows).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.grabWindow(); // a frame is really produced
    }
}

std::unique_ptr<QQuickView> openScreen()
{
    auto view = loadView(QStringLiteral("screens/chat/ChatScreen.qml"),
                         {{QStringLiteral("roomId"), 2}}, {1280, 900});
    if (!view)
        qFatal("ChatScreen did not load");
    auto *state = view->rootObject()->property("viewModel").value<ChatScreenState *>();
    if (!QTest::qWaitFor([&] { return !state->loading(); }, 20000))
        qFatal("first page did not arrive");
    QTest::qWait(200);
    return view;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    devserver::DevServer server;
    if (!server.start({.seedDemo = true}))
        qFatal("devserver: %s", qPrintable(server.errorString()));
    auto store = std::make_shared<QHash<QString, QString>>();
    store->insert(TokenStorage::tokenKey,
                  server.issueToken(QStringLiteral("hina.sato@example.jp")));
    store->insert(TokenStorage::tenantKey, QStringLiteral("acme"));
    ProviderContainer container(
        accountOverrides(server.origin(), store, std::make_shared<FakeSignInBrowser>()));
    AppScope::setContainer(&container);
    container.read(authStateProvider);
    if (!QTest::qWaitFor([&] { return container.read(currentTenantCodeProvider).has_value(); },
                         15000))
        qFatal("no sign-in");

    const double start = bench::residentMegabytes();
    double small = 0;
    int smallRows = 0;
    {
        auto view = openScreen();
        scrollThrough(*view);
        auto *state = view->rootObject()->property("viewModel").value<ChatScreenState *>();
        smallRows = state->timeline()->rowCount();
        small = bench::residentMegabytes();
    }
    QTest::qWait(200);

    double large = 0;
    int largeRows = 0;
    {
        auto view = openScreen();
        auto *state = view->rootObject()->property("viewModel").value<ChatScreenState *>();
        const qint64 oldest = state->timeline()->oldestId().value_or(1);
        state->timeline()->prependOlder(
            olderMessages(5000 - state->timeline()->rowCount(), oldest));
        largeRows = state->timeline()->rowCount();
        scrollThrough(*view);
        large = bench::residentMegabytes();
    }

    std::printf("chat screen memory (resident set)\n");
    std::printf("  before any screen             %.1f MB\n", start);
    std::printf("  %5d messages, scrolled       %.1f MB\n", smallRows, small);
    std::printf("  %5d messages, scrolled       %.1f MB\n", largeRows, large);
    std::printf("  difference                    %.1f MB  (goal: <= 80 MB)\n", large - small);
    AppScope::setContainer(nullptr);
    return 0;
}
