// bench_chat_open [--opens N] [--room ID]
//
// Opens a conversation of the demo tenant N times (default 20) as 佐藤 陽菜 on "acme" and prints
// p50/p99 of (1) view-model created -> first page in the timeline model, and (2) when
// ChatScreen.qml is part of the application module, screen created -> first frame drawn with
// message rows (offscreen, software renderer). Goal: under 150 ms on loopback.

#include "backend_fixture.h"
#include "memory_preferences.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline_model.h"
#include "services/auth_state_notifier.h"
#include "services/token_storage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size()));
    return values.at(at);
}

void print(const char *what, const QList<double> &ms)
{
    std::printf("%-46s n=%-3lld p50=%7.1f ms  p99=%7.1f ms  max=%7.1f ms\n", what,
                static_cast<long long>(ms.size()), percentile(ms, 0.5), percentile(ms, 0.99),
                ms.isEmpty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int opens = 20;
    qint64 roomId = 2; // 開発チーム: markdown, quotes, attachments, a poll
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--opens")
            opens = std::max(1, args.at(i + 1).toInt());
        if (args.at(i) == u"--room")
            roomId = args.at(i + 1).toLongLong();
    }

    auto server = startDevServer();
    QHash<QString, QString> stored{{TokenStorage::tokenKey, server->issueToken(sato)},
                                   {TokenStorage::tenantKey, QStringLiteral("acme")}};
    ProviderContainer container({
        deploymentSettingsProvider.overrideWithValue(settingsFor(*server)),
        signInBrowserProvider.overrideWithValue(std::make_shared<FakeSignInBrowser>()),
        preferencesStoreProvider.overrideWithValue(std::make_shared<MemoryPreferences>()),
        tokenStorageProvider.overrideWith([stored](Ref) {
            auto store = std::make_unique<MemorySecureStore>();
            store->values = stored;
            return std::make_shared<TokenStorage>(std::move(store));
        }),
    });
    auto auth = container.listen(authStateProvider, [](const AsyncValue<AuthSnapshot> &) {});
    if (!QTest::qWaitFor(
            [&] {
                const auto state = container.read(authStateProvider);
                return state.hasData() && state.value()->isSignedIn();
            },
            20000)) {
        std::fprintf(stderr, "sign-in did not finish\n");
        return 1;
    }

    // (1) The view-model alone.
    QList<double> modelTimes;
    int rows = 0;
    for (int i = 0; i < opens + 1; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto state = std::make_unique<ChatScreenState>(&container);
        state->setRoomId(roomId);
        state->start();
        if (!QTest::qWaitFor([&] { return !state->loading(); }, 20000)) {
            std::fprintf(stderr, "the first page did not arrive\n");
            return 1;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        rows = state->timeline()->rowCount();
        if (i > 0) // the first open warms caches (fonts, SQLite pages)
            modelTimes << ms;
        state.reset();
        QTest::qWait(20); // let the closed screen's cells be disposed, as between two opens
    }
    std::printf("room %lld, %d messages in the first page, %d opens\n",
                static_cast<long long>(roomId), rows, opens);
    print("view-model: first page in the model", modelTimes);

    // (2) The whole screen, when its QML is in the module.
    const QString screenUrl = QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/ChatScreen.qml");
    if (!QFile::exists(QStringLiteral(":/qt/qml/Tamiro/screens/chat/ChatScreen.qml"))) {
        std::printf("ChatScreen.qml is not in the module: screen figures skipped\n");
        return 0;
    }
    AppScope::setContainer(&container);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1100, 800);
    window.show();
    QList<double> frameTimes;
    for (int i = 0; i < opens + 1; ++i) {
        QQmlComponent component(&engine, QUrl(screenUrl));
        QElapsedTimer clock;
        clock.start();
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("roomId"), roomId}, {QStringLiteral("messageId"), 0}});
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item) {
            std::printf("ChatScreen.qml did not load: %s\n", qPrintable(component.errorString()));
            AppScope::setContainer(nullptr);
            return 0;
        }
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        auto *state = item->findChild<ChatScreenState *>();
        bool drawn = false;
        QMetaObject::Connection frames =
            QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
                if (state && !state->loading() && state->timeline()->rowCount() > 0)
                    drawn = true;
            });
        const bool ok = QTest::qWaitFor(
            [&] {
                if (!state)
                    state = item->findChild<ChatScreenState *>();
                window.update();
                return drawn;
            },
            20000);
        const double ms = clock.nsecsElapsed() / 1e6;
        QObject::disconnect(frames);
        delete item;
        QTest::qWait(20);
        if (!ok) {
            std::printf("no frame with rows was drawn%s\n",
                        state ? "" : " (no ChatScreenState found under ChatScreen)");
            AppScope::setContainer(nullptr);
            return 0;
        }
        if (i > 0)
            frameTimes << ms;
    }
    print("screen: first frame with rows drawn", frameTimes);
    AppScope::setContainer(nullptr);
    return 0;
}
