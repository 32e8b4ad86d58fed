// The notifier rules over recording seams: tags, the overlay description, failures swallowed,
// the tap conversion, DesktopNotifier's channel and DockBadge.
#include "test_main.h"

#include "services/log.h"
#include "services/notifiers/desktop_notifier.h"
#include "services/notifiers/dock_badge.h"
#include "services/notifiers/windows_notifier.h"

#include <QCoroTask>

#include <stdexcept>

using namespace tamiro;

namespace {

// What the three recording seams write down, shared so that a test can look at it while the
// notifier owns the seams. The seams hold a plain pointer to it, so it must be declared before the
// notifier and thus destroyed after it.
struct Recorded {
    QList<ToastRequest> toasts;
    // The callback the notifier registered. A test calls it to play the part of the system
    // reporting a tapped toast.
    ToastPresenter::ActivationHandler activation;
    int registrations = 0;
    int flashes = 0;
    int stops = 0;
    // One entry for each call, with the number first and the description second.
    QList<QPair<int, QString>> counts;
    // Makes the seams throw, apart from stopFlash, which has no failing case. It is read at each
    // call, so it can be set at any time before the operation.
    bool fail = false;
};

class RecordingToasts : public ToastPresenter {
public:
    explicit RecordingToasts(Recorded *r)
        : m_r(r)
    {
    }
    void registerActivation(ActivationHandler handler) override
    {
        // The count and the handler are kept before the throw, so a test can count failed
        // registrations and still fire the activation afterwards.
        ++m_r->registrations;
        m_r->activation = std::move(handler);
        if (m_r->fail)
            throw std::runtime_error("no notification platform");
    }
    void show(const ToastRequest &toast) override
    {
        // Throws before recording, unlike the other seams: a toast that failed does not appear in
        // the list.
        if (m_r->fail)
            throw std::runtime_error("toasts disabled");
        m_r->toasts.append(toast);
    }

private:
    Recorded *m_r;
};

class RecordingAttention : public TaskbarAttention {
public:
    explicit RecordingAttention(Recorded *r)
        : m_r(r)
    {
    }
    void flash() override
    {
        // Counted first, so that a test can prove the call got this far even though it then threw.
        ++m_r->flashes;
        if (m_r->fail)
            throw std::runtime_error("no window");
    }
    void stopFlash() override { ++m_r->stops; }

private:
    Recorded *m_r;
};

class RecordingUnread : public UnreadIndicator {
public:
    explicit RecordingUnread(Recorded *r)
        : m_r(r)
    {
    }
    void setUnreadCount(int count, const QString &description) override
    {
        // Recorded before the throw for the same reason as a flash: a swallowed failure still
        // leaves a trace of the attempt.
        m_r->counts.append({count, description});
        if (m_r->fail)
            throw std::runtime_error("no taskbar");
    }

private:
    Recorded *m_r;
};

// The platform owns the seams and hands them on when it is passed to the notifier; the recording
// itself is only borrowed.
WindowsNotifier::Platform recordingPlatform(Recorded *r)
{
    WindowsNotifier::Platform p;
    p.toasts = std::make_unique<RecordingToasts>(r);
    p.attention = std::make_unique<RecordingAttention>(r);
    p.unread = std::make_unique<RecordingUnread>(r);
    return p;
}

// The message id is the same for all rooms, so payloads built here differ in the room id alone.
NotificationPayload room(const QString &id)
{
    return {{QStringLiteral("room_id"), id}, {QStringLiteral("message_id"), QStringLiteral("9")}};
}

} // namespace

class TestNotifiers : public QObject {
    Q_OBJECT
private slots:
    // A tag is the room id, a dash and a running number that starts at 1. The number belongs to
    // the notifier and not to the room: after 12-1 and 5-2 the next toast for room 12 is 12-3.
    // Tags thus stay distinct within one notifier.
    void tagsCountTheToastsOfTheRun_data()
    {
        QTest::addColumn<QList<NotificationPayload>>("payloads");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("two for room 12")
            << QList<NotificationPayload>{room("12"), room("12")} << QStringList{"12-1", "12-2"};
        QTest::newRow("counter is shared by rooms")
            << QList<NotificationPayload>{room("12"), room("5"), room("12")}
            << QStringList{"12-1", "5-2", "12-3"};
        // The word "room" stands in only when the payload has no room id member at all. A member
        // that is present but empty is used as it is, which gives "-1" in the next row.
        QTest::newRow("no room id member")
            << QList<NotificationPayload>{NotificationPayload{}} << QStringList{"room-1"};
        QTest::newRow("empty room id")
            << QList<NotificationPayload>{room(QString())} << QStringList{"-1"};
    }

    void tagsCountTheToastsOfTheRun()
    {
        QFETCH(QList<NotificationPayload>, payloads);
        QFETCH(QStringList, tags);
        // Each row gets a new recording and a new notifier, so the running number starts over.
        Recorded r;
        WindowsNotifier notifier(recordingPlatform(&r));
        for (const auto &p : payloads)
            notifier.show(QStringLiteral("title"), QStringLiteral("body"), p);
        QStringList shown;
        for (const auto &t : r.toasts)
            shown << t.tag;
        QCOMPARE(shown, tags);
        // The tag is derived from the payload, but the payload itself has to arrive unchanged,
        // since it is what a tap later hands back.
        QCOMPARE(r.toasts.constLast().payload, payloads.constLast());
        QCOMPARE(r.toasts.constLast().title, QStringLiteral("title"));
        // show initialises on first use.
        QCOMPARE(r.registrations, 1);
    }

    // Totals of 0 or less are passed on as 0 with an empty description, which removes the overlay:
    // -4 becomes 0. Large totals are not capped, so 120 stays 120.
    void overlayDescription_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("description");
        QTest::newRow("3") << 3 << 3 << QStringLiteral("未読 3 件");
        QTest::newRow("120") << 120 << 120 << QStringLiteral("未読 120 件");
        QTest::newRow("0 removes") << 0 << 0 << QString();
        QTest::newRow("negative removes") << -4 << 0 << QString();
    }

    void overlayDescription()
    {
        QFETCH(int, total);
        QFETCH(int, count);
        QFETCH(QString, description);
        Recorded r;
        WindowsNotifier notifier(recordingPlatform(&r));
        notifier.setUnreadOverlay(total);
        QCOMPARE(r.counts.size(), 1);
        QCOMPARE(r.counts.at(0).first, count);
        QCOMPARE(r.counts.at(0).second, description);
    }

    void activationLeavesOutNullsAndConvertsToText()
    {
        Recorded r;
        WindowsNotifier notifier(recordingPlatform(&r));
        QList<NotificationPayload> taps;
        // The list lives in this slot and is captured by reference, which is fine because the
        // notifier does not outlive it: it is the notifier that was declared first, but no tap is
        // fired once the slot ends.
        notifier.setTapHandler([&](const NotificationPayload &p) { taps.append(p); });
        notifier.ensureInitialized();
        QVERIFY(r.activation);
        // Values arrive as variants but the payload holds only text: 12 becomes "12" and true
        // becomes "true". A null pointer and an invalid variant are both dropped with their keys,
        // not turned into empty text.
        r.activation(QVariantMap{{"room_id", 12},
                                 {"message_id", QVariant::fromValue(nullptr)},
                                 {"extra", QVariant()},
                                 {"flag", true}});
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.at(0), (NotificationPayload{{"room_id", "12"}, {"flag", "true"}}));
    }

    void ensureInitializedOnce()
    {
        Recorded r;
        r.fail = true; // a failed registration is not retried either
        WindowsNotifier notifier(recordingPlatform(&r));
        notifier.ensureInitialized();
        notifier.ensureInitialized();
        // Showing a toast initialises too, but by now the attempt has been made, so the count
        // stays 1.
        notifier.show(QStringLiteral("t"), QString(), room("1"));
        QCOMPARE(r.registrations, 1);
        // The flag says that initialisation was attempted, not that it succeeded. Were it left
        // false after a failure, each toast would try to register again.
        QVERIFY(notifier.isInitialized());
    }

    void failuresAreSwallowedSilently()
    {
        Recorded r;
        r.fail = true;
        LogCapture log;
        WindowsNotifier notifier(recordingPlatform(&r));
        notifier.show(QStringLiteral("t"), QString(), room("1"));
        notifier.flash();
        notifier.setUnreadOverlay(3);
        notifier.stopFlash();
        // These counts prove that the seams were really reached; a notifier that skipped the calls
        // would be just as quiet.
        QCOMPARE(r.flashes, 1);
        QCOMPARE(r.stops, 1);
        QCOMPARE(r.counts.size(), 1);
        // A throwing tap handler does not escape the activation either.
        notifier.setTapHandler([](const NotificationPayload &) { throw std::runtime_error("x"); });
        // The recording kept this callback when the first toast triggered registration, although
        // that registration threw.
        r.activation(QVariantMap{{"room_id", "1"}});
        QVERIFY(log.lines().isEmpty());

        // Without any platform implementation every operation is a quiet no-op.
        WindowsNotifier bare{WindowsNotifier::Platform{}};
        bare.show(QStringLiteral("t"), QString(), room("1"));
        bare.flash();
        bare.stopFlash();
        bare.setUnreadOverlay(2);
        // The flag is set by the first toast even where there is no presenter to register with.
        QVERIFY(bare.isInitialized());
    }

    void desktopNotifierChannel_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("tapped");
        QTest::addColumn<NotificationPayload>("payload");
        // The number 12 in the argument reaches the handler as the text "12", the same conversion
        // as for a toast activation.
        QTest::newRow("tap with a map")
            << "onNotificationTap" << QVariant(QVariantMap{{"room_id", 12}, {"message_id", "3"}})
            << true << NotificationPayload{{"room_id", "12"}, {"message_id", "3"}};
        // A hash is accepted as well as a map, and both end as the same payload type.
        QTest::newRow("tap with a hash")
            << "onNotificationTap" << QVariant(QVariantHash{{"room_id", "4"}}) << true
            << NotificationPayload{{"room_id", "4"}};
        QTest::newRow("other method")
            << "onOther" << QVariant(QVariantMap{{"room_id", 1}}) << false << NotificationPayload{};
        // A tap whose argument is not a map or hash is ignored altogether; the handler is not
        // called with an empty payload.
        QTest::newRow("not a map") << "onNotificationTap" << QVariant(QStringLiteral("12")) << false
                                   << NotificationPayload{};
        QTest::newRow("no argument")
            << "onNotificationTap" << QVariant() << false << NotificationPayload{};
    }

    void desktopNotifierChannel()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(bool, tapped);
        QFETCH(NotificationPayload, payload);
        DesktopNotifier notifier;
        QList<NotificationPayload> taps;
        notifier.setTapHandler([&](const NotificationPayload &p) { taps.append(p); });
        // Nothing is handled before the channel is open.
        notifier.handleChannelCall(method, argument);
        QVERIFY(taps.isEmpty());
        notifier.ensureInitialized(QStringLiteral("jp.example.app"));
        // The first application id wins. The second call changes nothing, as the channel name
        // below shows.
        notifier.ensureInitialized(QStringLiteral("other.id"));
        QCOMPARE(notifier.channelName(), QStringLiteral("jp.example.app/notify"));
        notifier.handleChannelCall(method, argument);
        // Exactly one tap is expected from two identical calls, because the call made before the
        // channel was opened is dropped and not kept for later.
        QCOMPARE(taps.size(), tapped ? 1 : 0);
        if (tapped)
            QCOMPARE(taps.at(0), payload);
    }

    void windowCountsAsFocusedAndTheDockBadgeCompletes()
    {
        DesktopNotifier notifier;
        // The notifier answers true although this test creates no window. waitFor runs the event
        // loop until the task is done and then returns its result.
        QCOMPARE(QCoro::waitFor(notifier.isFocused()), true);
        // There is no result to compare: the check is that the task finishes, since waitFor would
        // otherwise not return.
        QCoro::waitFor(DockBadge::setBadge(5));
    }
};

TAMIRO_TEST_MAIN_CORE(TestNotifiers)
#include "test_notifiers.moc"
