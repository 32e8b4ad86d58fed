// Waiting for a signal with a time limit: the outcome of each way a wait can end, and the one
// that used to resume a finished wait a second time (the signal and the limit in the same turn
// of the event loop, as when a slow server confirms a connection just as its time runs out).

#include "services/signal_wait.h"

#include "test_main.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace tamiro;
using namespace std::chrono_literals;

namespace {

class Emitter : public QObject {
    Q_OBJECT
signals:
    void done(int value);
};

enum class Ending { Signal, Limit, ObjectGone, SignalAsLimitPasses, SignalThenObjectGone };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestSignalWait : public QObject {
    Q_OBJECT

private slots:
    void outcome_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<bool>("arrived");
        QTest::newRow("signal in time") << Ending::Signal << true;
        QTest::newRow("limit passes") << Ending::Limit << false;
        QTest::newRow("object destroyed") << Ending::ObjectGone << false;
        QTest::newRow("signal as the limit passes") << Ending::SignalAsLimitPasses << true;
        // The resumption was queued on the object, which drops its queued calls as it goes.
        QTest::newRow("signal, then object destroyed") << Ending::SignalThenObjectGone << true;
    }

    void outcome()
    {
        QFETCH(Ending, ending);
        QFETCH(bool, arrived);

        auto *emitter = new Emitter;
        std::unique_ptr<Emitter> owned(emitter);
        int resumptions = 0;
        std::optional<bool> result;
        const auto wait = [&]() -> QCoro::Task<> {
            const bool came = co_await waitForSignal(emitter, &Emitter::done, 50ms);
            ++resumptions;
            result = came;
        };
        wait();
        QCOMPARE(resumptions, 0);

        switch (ending) {
        case Ending::Signal:
            emit emitter->done(1);
            // Resumed from the event loop, not from inside the emitter's signal.
            QCOMPARE(resumptions, 0);
            break;
        case Ending::Limit:
            break;
        case Ending::ObjectGone:
            owned.reset();
            break;
        case Ending::SignalAsLimitPasses:
            // Both fall due in the same turn, the signal first: a wait that handles the
            // signal later in that turn sees its limit pass in between.
            QTimer::singleShot(10ms, emitter, [emitter] { emit emitter->done(2); });
            std::this_thread::sleep_for(80ms);
            break;
        case Ending::SignalThenObjectGone:
            emit emitter->done(4);
            owned.reset();
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QCOMPARE(*result, arrived);
        // Nothing resumes the finished wait again: not the limit, nor a later signal.
        QTest::qWait(120);
        if (owned)
            emit owned->done(3);
        QTest::qWait(20);
        QCOMPARE(resumptions, 1);
    }

    void objectAlreadyGone()
    {
        QPointer<Emitter> gone;
        {
            Emitter temporary;
            gone = &temporary;
        }
        QElapsedTimer clock;
        clock.start();
        std::optional<bool> result;
        const auto wait = [&]() -> QCoro::Task<> {
            result = co_await waitForSignal(gone.data(), &Emitter::done, 10s);
        };
        wait();
        QVERIFY(result.has_value());
        QCOMPARE(*result, false);
        QVERIFY(clock.elapsed() < 5000);
    }
};

TAMIRO_TEST_MAIN_CORE(TestSignalWait)
#include "test_signal_wait.moc"
