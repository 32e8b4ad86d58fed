/*
 * Lists the notification switches, shows their values and saves one flip at a time. Loaded
 * settings arrive through a subscription into m_loaded; the first flip creates m_local, which from
 * then on takes precedence for display. A flip hands four steps to runOptimistic(): show the new
 * value, roll back, call the service, and confirm with what it stored. m_saving holds off further
 * flips from the first step until rollback or confirmation.
 */
#include "screens/settings/notification_settings_screen_state.h"

#include "platform/package_info.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/version_providers.h"
#include "services/mobile_api_service.h"

namespace tamiro {

namespace {

struct SwitchText {
    const char *key;
    QString title;
    QString subtitle;
};

// The keys have to match NotificationSettings::keys(), since values() is keyed by that list and
// toggle() ignores a key outside it. The texts are built on the first call and shared after that.
const QList<SwitchText> &switchTexts()
{
    static const QList<SwitchText> texts = {
        {"mobile_push_all", QStringLiteral("すべての新着メッセージを通知 (モバイルのみ)"),
         QStringLiteral(
             "ON にすると ミュート していない 全ルーム の メッセージ を スマホ プッシュ で "
             "受け取ります。 メール / Mac / Web の 通知は 下の 設定 に 従います。")},
        {"mention_email", QStringLiteral("メンション (メール)"),
         QStringLiteral("@メンションされた時にメールを受け取る")},
        {"mention_push", QStringLiteral("メンション (プッシュ)"),
         QStringLiteral("@メンションされた時に端末通知を受け取る")},
        {"dm_email", QStringLiteral("DM (メール)"),
         QStringLiteral("DM が来た時にメールを受け取る")},
        {"dm_push", QStringLiteral("DM (プッシュ)"),
         QStringLiteral("DM が来た時に端末通知を受け取る")},
        {"sound", QStringLiteral("通知音"), QStringLiteral("受信時にサウンドを鳴らす")},
        {"desktop", QStringLiteral("デスクトップ通知"),
         QStringLiteral("PC ブラウザでも通知を出す")},
    };
    return texts;
}

} // namespace

NotificationSettingsScreenState::NotificationSettingsScreenState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

NotificationSettingsScreenState::NotificationSettingsScreenState(ProviderContainer *container,
                                                                 QObject *parent)
    : NotificationSettingsScreenState(parent)
{
    setContainerObject(container);
    start();
}

NotificationSettingsScreenState::~NotificationSettingsScreenState() = default;

void NotificationSettingsScreenState::onStart()
{
    ProviderContainer &c = *container();
    if (const std::optional<PackageInfo> package = c.read(packageInfoProvider)) {
        m_footerText = QStringLiteral("タミロ v") + package->versionWithBuild();
        emit changed();
    }
    m_subscription = std::make_unique<Subscription>(c.listen(
        notificationSettingsProvider,
        [this](const AsyncValue<NotificationSettings> &settings) {
            // A reload keeps the settings it had; only a first load shows the ring or the error.
            m_loaded = settings.value();
            m_loading = settings.isLoading() && !settings.hasValue();
            m_loadError = settings.hasError() ? settings.errorText() : QString();
            emit changed();
        },
        true));
}

bool NotificationSettingsScreenState::loading() const
{
    return !m_local && m_loading;
}

QString NotificationSettingsScreenState::errorText() const
{
    // With settings on show, the error of a failed reload is held back; it appears only when there
    // is nothing else to display.
    return shown() ? QString() : m_loadError;
}

std::optional<NotificationSettings> NotificationSettingsScreenState::shown() const
{
    // Nothing empties m_local again, so after the first flip later loads update m_loaded without
    // changing the switches.
    return m_local ? m_local : m_loaded;
}

QVariantList NotificationSettingsScreenState::switches() const
{
    QVariantList out;
    for (const SwitchText &text : switchTexts()) {
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(text.key)},
                               {QStringLiteral("title"), text.title},
                               {QStringLiteral("subtitle"), text.subtitle}});
    }
    return out;
}

QVariantMap NotificationSettingsScreenState::values() const
{
    // Before the first load default-constructed settings are used, so the map has its full set of
    // keys from the start.
    const NotificationSettings settings = shown().value_or(NotificationSettings());
    QVariantMap out;
    for (const QString &key : NotificationSettings::keys())
        out.insert(key, settings.value(key));
    return out;
}

void NotificationSettingsScreenState::toggle(const QString &key, bool value)
{
    // One save at a time, because a rollback puts back the whole settings object and would undo
    // another flip made in between. The shown() test also makes the dereference in doToggle()
    // valid.
    if (m_saving || !shown() || !NotificationSettings::keys().contains(key))
        return;
    doToggle(key, value);
}

// The key is taken by value because the coroutine can outlive the reference toggle() was given.
QCoro::Task<> NotificationSettingsScreenState::doToggle(QString key, bool value)
{
    const NotificationSettings before = *shown();
    auto show = [this, before, key, value] {
        m_local = before.withValue(key, value);
        m_saving = true;
        emit changed();
    };
    // Restores the copy taken before the flip, not m_loaded, so switches saved earlier keep their
    // values.
    auto rollBack = [this, before] {
        m_local = before;
        m_saving = false;
        emit changed();
    };
    auto call = [key, value](MobileApiService &api, QString tenant) {
        return api.updateNotificationSettings(tenant, key, value);
    };
    // The settings the service returned replace the locally changed copy; the provider is then
    // invalidated so that its other readers get the change too.
    auto confirm = [this](NotificationSettings stored) {
        m_local = stored;
        m_saving = false;
        emit changed();
        if (ProviderContainer *c = container())
            c->invalidate(notificationSettingsProvider);
    };
    co_await runOptimistic(QStringLiteral("保存失敗: "), show, rollBack, call, confirm);
}

} // namespace tamiro
