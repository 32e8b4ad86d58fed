/*
 * Keeps a room's webhook list in step with the service and turns each entry into a map for the
 * view. A load runs from load to runLoad, which stores either the new list or an error text and
 * then ends the loading state. Deleting loads the list again by itself, while creating only emits
 * the new webhook and leaves the reload to the view. Coroutines hold a QPointer to the state,
 * since it may be destroyed while they wait.
 */
#include "screens/room_admin/webhook_section_state.h"

#include "format/relative_time.h"
#include "providers/provider_container.h"
#include "services/mobile_api_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace tamiro {

WebhookSectionState::WebhookSectionState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

WebhookSectionState::WebhookSectionState(ProviderContainer *container, qint64 roomId,
                                         QObject *parent)
    : WebhookSectionState(parent)
{
    setRoomId(roomId);
    setContainerObject(container);
    start();
}

WebhookSectionState::~WebhookSectionState() = default;

void WebhookSectionState::setRoomId(qint64 roomId)
{
    if (isStarted() || m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void WebhookSectionState::onStart()
{
    load();
}

void WebhookSectionState::load()
{
    const std::optional<QString> tenant = this->tenant();
    if (!isStarted() || !tenant)
        return;
    m_loading = true;
    m_errorText.clear();
    emit changed();
    runLoad(*tenant);
}

QCoro::Task<> WebhookSectionState::runLoad(QString tenant)
{
    QPointer<WebhookSectionState> self(this);
    const std::shared_ptr<MobileApiService> service = api();
    try {
        // The answer goes into a local first, because m_webhooks may only be touched once self is
        // known to exist. When the call throws, the assignment is skipped and the earlier list
        // stays beside the error text.
        QList<Webhook> webhooks = co_await service->fetchWebhooks(std::move(tenant), m_roomId);
        if (!self)
            co_return;
        m_webhooks = std::move(webhooks);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_errorText = describe(failure);
    }
    m_loading = false;
    emit changed();
}

void WebhookSectionState::create(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Every condition is tested before m_creating is set, so a refused call leaves no busy state
    // behind. A name of "  CI " is sent as "CI", and one of spaces alone sends nothing.
    if (!isStarted() || trimmed.isEmpty() || m_creating || !tenant())
        return;
    m_creating = true;
    emit changed();
    runCreate(trimmed);
}

QCoro::Task<> WebhookSectionState::runCreate(QString name)
{
    QPointer<WebhookSectionState> self(this);
    const qint64 roomId = m_roomId;
    // Made before the co_await: GCC 12 destroys temporaries inside one twice.
    QCoro::Task<bool> create = runAction(
        QStringLiteral("作成失敗: "),
        [roomId, name](MobileApiService &api, QString tenant) {
            return api.createWebhook(std::move(tenant), roomId, name);
        },
        [this](Webhook webhook) { emit created(describeWebhook(webhook)); });
    // The wait ends after success or failure, and the busy flag is cleared in both cases.
    co_await std::move(create);
    if (!self)
        co_return;
    m_creating = false;
    emit changed();
}

void WebhookSectionState::remove(qint64 webhookId)
{
    if (!isStarted())
        return;
    runAction(
        QStringLiteral("削除失敗: "),
        [webhookId](MobileApiService &api, QString tenant) {
            return api.deleteWebhook(std::move(tenant), webhookId);
        },
        [this] { load(); });
}

void WebhookSectionState::copyUrl(const QString &url)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(url);
    showNotice(QStringLiteral("URL を コピーしました"), 4000);
}

QString WebhookSectionState::deleteQuestion(const QString &name)
{
    return QStringLiteral("「") + name +
           QStringLiteral("」 を 削除します。\nこの URL からの 投稿は 以降 拒否されます。 既に "
                          "投稿された メッセージは 残ります。");
}

QVariantMap WebhookSectionState::describeWebhook(const Webhook &webhook)
{
    // Stays an invalid QVariant for a webhook that was never used, and formatRelative receives it
    // in that form.
    QVariant lastUsed;
    if (const auto time = webhook.lastUsedAt())
        lastUsed = *time;
    return {{QStringLiteral("webhookId"), webhook.id()},
            {QStringLiteral("name"), webhook.name()},
            {QStringLiteral("url"), webhook.url()},
            {QStringLiteral("createdBy"), webhook.createdBy()},
            {QStringLiteral("lastUsed"), format::formatRelative(lastUsed)}};
}

QVariantList WebhookSectionState::webhooksValue() const
{
    // Built anew on each read, so the relative times are those of the moment the view last read
    // the list.
    QVariantList list;
    for (const Webhook &webhook : m_webhooks)
        list.append(describeWebhook(webhook));
    return list;
}

} // namespace tamiro
