// Whether an update is offered: the announced Windows release against the running version,
// recomputed from the sign-in state.

#include "platform/secure_store.h"
#include "providers/auth_providers.h"
#include "providers/service_providers.h"
#include "providers/version_providers.h"
#include "screens/version/version_status.h"
#include "services/auth_state_notifier.h"
#include "services/current_version.h"
#include "services/token_storage.h"

#include "memory_secure_store.h"
#include "task_wait.h"
#include "test_main.h"

#include <optional>

using namespace tamiro;

namespace {

const AppUser kUser = AppUser::fromJson(QJsonObject{{"id", 1}, {"name", "me"}});

// The "app_versions" of a who-am-I answer; an empty `latest` leaves it out of the entry.
AppVersions announced(const QString &latest, const char *platform = "windows")
{
    QJsonObject entry{{"download_url", "https://example.jp/setup.exe"}};
    if (!latest.isEmpty())
        entry.insert("latest", latest);
    return AppVersions::fromJson(QJsonObject{{platform, entry}});
}

} // namespace

using OptionalText = std::optional<QString>;
using OptionalVersions = std::optional<AppVersions>;

class TestVersionCells : public QObject {
    Q_OBJECT

private slots:
    // One comparison decides the sidebar's dot and what the version screen shows.
    void hasUpdate_data()
    {
        QTest::addColumn<OptionalText>("current");
        QTest::addColumn<OptionalVersions>("versions");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("currentRow");
        QTest::addColumn<QString>("latestRow");
        QTest::addColumn<bool>("upToDate");
        const OptionalText running = QStringLiteral("1.0.2+63");
        QTest::newRow("newer patch without a build")
            << running << OptionalVersions(announced("1.0.3")) << true << "1.0.2+63"
            << "1.0.3" << false;
        QTest::newRow("newer build")
            << running << OptionalVersions(announced("1.0.2+64")) << true << "1.0.2+63"
            << "1.0.2+64" << false;
        QTest::newRow("same version")
            << running << OptionalVersions(announced("1.0.2+63")) << false << "1.0.2+63"
            << "1.0.2+63" << true;
        QTest::newRow("older") << running << OptionalVersions(announced("1.0.1+99")) << false
                               << "1.0.2+63"
                               << "1.0.1+99" << true;
        QTest::newRow("entry without latest (0.0.0+0)")
            << running << OptionalVersions(announced(QString())) << false << "1.0.2+63"
            << "0.0.0+0" << true;
        QTest::newRow("no Windows entry")
            << running << OptionalVersions(announced("9.0.0", "android")) << false << "1.0.2+63"
            << "不明" << false;
        QTest::newRow("nothing announced") << running << OptionalVersions() << false << "1.0.2+63"
                                           << "不明" << false;
        QTest::newRow("running version unknown")
            << OptionalText() << OptionalVersions(announced("9.0.0")) << false << "取得中..."
            << "9.0.0" << false;
    }
    void hasUpdate()
    {
        QFETCH(OptionalText, current);
        QFETCH(OptionalVersions, versions);
        QFETCH(bool, expected);
        QFETCH(QString, currentRow);
        QFETCH(QString, latestRow);
        QFETCH(bool, upToDate);
        auto c = container(current);
        auth(*c)->setLoggedIn(kUser, {}, versions);
        QCOMPARE(c->read(hasUpdateProvider), expected);

        const std::optional<AppVersionInfo> windows = versions ? versions->windows() : std::nullopt;
        const VersionStatus screen = VersionStatus::of(current, windows, false);
        QCOMPARE(screen.updateAvailable, expected);
        QCOMPARE(screen.currentText, currentRow);
        QCOMPARE(screen.latestText, latestRow);
        QCOMPARE(screen.showMinimum, windows.has_value());
        QCOMPARE(screen.upToDate, upToDate);
        QCOMPARE(screen.updateNotice.isEmpty(), !expected);
        if (expected) {
            QCOMPARE(screen.updateNotice, QStringLiteral("新しいバージョン ") + *current +
                                              QStringLiteral(" → ") + latestRow +
                                              QStringLiteral(" が利用可能です"));
            QCOMPARE(screen.downloadUrl, QStringLiteral("https://example.jp/setup.exe"));
        }
    }

    // Without an announcement the latest row says whether a refresh is still asking.
    void latestRowWhileRefreshing()
    {
        QCOMPARE(VersionStatus::of(QStringLiteral("1.0.2+63"), std::nullopt, true).latestText,
                 QStringLiteral("確認中..."));
    }

    // The dot follows every new sign-in state: it goes as soon as the announcement no longer
    // names a newer release, and signing out clears it.
    void followsTheSignInState()
    {
        auto c = container(QStringLiteral("1.0.2+63"));
        QList<bool> seen;
        Subscription sub = c->listen(hasUpdateProvider, [&](bool value) { seen.append(value); });
        QCOMPARE(c->read(hasUpdateProvider), false);

        auth(*c)->setLoggedIn(kUser, {}, announced("1.0.3"));
        QCOMPARE(c->read(hasUpdateProvider), true);
        // A refresh without versions keeps the previous announcement.
        auth(*c)->setLoggedIn(kUser, {});
        QCOMPARE(c->read(hasUpdateProvider), true);
        auth(*c)->setLoggedIn(kUser, {}, announced("1.0.2+63"));
        QCOMPARE(c->read(hasUpdateProvider), false);
        auth(*c)->setLoggedIn(kUser, {}, announced("2.0.0"));
        QCOMPARE(c->read(hasUpdateProvider), true);
        auth(*c)->clear();
        QCOMPARE(c->read(hasUpdateProvider), false);
        QCOMPARE(seen, (QList<bool>{true, false, true, false}));
    }

    // Without an override the running version is the build's own, once start-up has filled
    // the cache.
    void currentVersionIsTheBuilds()
    {
        testing::await(initCurrentVersionCache());
        ProviderContainer c(std::vector<Override>{});
        const DeploymentSettings build = DeploymentSettings::fromBuild();
        QVERIFY(!build.appVersion.isEmpty());
        QCOMPARE(c.read(currentVersionProvider),
                 OptionalText(build.appVersion + "+" + build.buildNumber));
    }

private:
    static std::unique_ptr<ProviderContainer> container(const OptionalText &current)
    {
        auto c = std::make_unique<ProviderContainer>(std::vector<Override>{
            tokenStorageProvider.overrideWith([](Ref) {
                return std::make_shared<TokenStorage>(
                    std::make_unique<testing::MemorySecureStore>());
            }),
            currentVersionProvider.overrideWithValue(current),
        });
        [&] { QTRY_VERIFY(c->read(authStateProvider).hasData()); }();
        return c;
    }
    static std::shared_ptr<AuthStateNotifier> auth(ProviderContainer &c)
    {
        return authStateProvider.notifier(c);
    }
};

TAMIRO_TEST_MAIN_CORE(TestVersionCells)
#include "test_version_cells.moc"
