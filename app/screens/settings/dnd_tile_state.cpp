/*
 * Shows the signed-in user's do-not-disturb end time and sends a newly chosen period to the
 * service. The end time is only copied out of the auth state, at start and whenever that state
 * changes. Choosing a period turns a sheet index into minutes, sends them, fetches the user again
 * and stores the answer as the logged-in user; m_busy blocks a second choice meanwhile.
 */
#include "screens/settings/dnd_tile_state.h"

#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/login/account_access.h"
#include "services/auth_snapshot.h"
#include "services/mobile_api_service.h"

#include <QPointer>
#include <QVariantMap>

#include <array>

namespace tamiro {

namespace {

// -1 stands for "until the next morning".
constexpr int kUntilMorning = -1;

struct Choice {
    const char16_t *label;
    int minutes;
};

constexpr std::array<Choice, 5> kChoices{{
    {u"30 分", 30},
    {u"1 時間", 60},
    {u"2 時間", 120},
    {u"4 時間", 240},
    {u"明日まで", kUntilMorning},
}};

} // namespace

DndTileState::DndTileState(QObject *parent)
    : ScreenState(nullptr, parent)
    , m_now([] { return QDateTime::currentDateTime(); })
{
}

DndTileState::DndTileState(ProviderContainer *container, QObject *parent)
    : DndTileState(parent)
{
    setContainerObject(container);
    start();
}

DndTileState::~DndTileState() = default;

void DndTileState::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    emit changed();
}

void DndTileState::onStart()
{
    // Subscribed before the first read, so a change between the two is not missed.
    m_subscription = std::make_unique<Subscription>(container()->listen(
        authStateProvider, [this](const AsyncValue<AuthSnapshot> &) { readUser(); }));
    readUser();
}

void DndTileState::readUser()
{
    const AsyncValue<AuthSnapshot> state = container()->read(authStateProvider);
    const std::optional<AuthSnapshot> &snapshot = state.value();
    m_until = snapshot && snapshot->user ? snapshot->user->dndUntil() : std::nullopt;
    emit changed();
}

bool DndTileState::inDnd() const
{
    // Compared with the clock at each call, so a passed end time counts as off even while m_until
    // still holds it.
    return m_until && *m_until > m_now();
}

QString DndTileState::subtitle() const
{
    if (!inDnd())
        return QStringLiteral("一定時間 push を 止めて 集中 / 休憩");
    return m_until->toLocalTime().toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" まで 通知をお休み中");
}

QVariantList DndTileState::choices() const
{
    QVariantList out;
    for (const Choice &choice : kChoices)
        out.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf16(choice.label)}});
    return out;
}

int DndTileState::minutesUntilMorning(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    QDateTime morning(local.date(), QTime(8, 0));
    // At 23:30 today's 08:00 has passed, so the target moves on a day and the result is 510
    // minutes; at 06:15 it stays and gives 105. Exactly 08:00 counts as passed.
    if (morning <= local)
        morning = morning.addSecs(24 * 60 * 60);
    return int(local.secsTo(morning) / 60);
}

int DndTileState::minutesFor(int choice) const
{
    // Catches -1 for the off choice as well as indexes past the table, so kChoices is not read out
    // of bounds.
    if (choice < 0 || choice >= int(kChoices.size()))
        return 0;
    const int minutes = kChoices[size_t(choice)].minutes;
    return minutes == kUntilMorning ? minutesUntilMorning(m_now()) : minutes;
}

void DndTileState::choose(int choice)
{
    if (m_busy || !container())
        return;
    doChoose(minutesFor(choice));
}

QCoro::Task<> DndTileState::doChoose(int minutes)
{
    // The screen can be destroyed while a call is awaited, so self is tested before members are
    // used again.
    QPointer self(this);
    m_busy = true;
    emit changed();
    try {
        const std::shared_ptr<MobileApiService> service = container()->read(mobileApiProvider);
        co_await service->setDnd(minutes);
        if (!self || !container())
            co_return;
        const AuthResult me = co_await account::fetchMe(*container());
        if (!self || !container())
            co_return;
        // m_until is not set here; readUser() takes it from the auth state.
        account::setLoggedIn(*container(), me);
    } catch (...) {
        if (self)
            showFailure(QStringLiteral("DND 切替失敗: "), std::current_exception());
    }
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

} // namespace tamiro
