// The retry delays of the realtime client: the first retry keeps the plain delay, later ones
// grow to the cap, and the jitter only ever shortens the nominal delay by up to a quarter.

#include "services/realtime/reconnect_backoff.h"
#include "test_main.h"

#include <QTest>

using namespace tamiro;
using namespace std::chrono_literals;

class TestReconnectBackoff : public QObject {
    Q_OBJECT
private slots:
    void delays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("random");
        QTest::addColumn<qint64>("expectedMs");

        // The product's timings: 5 s base, 60 s cap.
        QTest::newRow("first retry, whatever the jitter") << 0 << 0.99 << qint64(5000);
        QTest::newRow("negative count is the first retry") << -3 << 0.5 << qint64(5000);
        QTest::newRow("second retry, no jitter") << 1 << 0.0 << qint64(10000);
        QTest::newRow("second retry, half jitter") << 1 << 0.5 << qint64(8750);
        QTest::newRow("third retry") << 2 << 0.0 << qint64(20000);
        QTest::newRow("fourth retry, most jitter") << 3 << 0.999 << qint64(30010);
        QTest::newRow("capped at one minute") << 4 << 0.0 << qint64(60000);
        QTest::newRow("capped, full jitter") << 4 << 1.0 << qint64(45000);
        QTest::newRow("a night of failures stays capped") << 5000 << 0.0 << qint64(60000);
        QTest::newRow("random out of range is clamped") << 1 << 7.0 << qint64(7500);
        QTest::newRow("negative random is clamped") << 1 << -1.0 << qint64(10000);
    }
    void delays()
    {
        QFETCH(int, failures);
        QFETCH(double, random);
        QFETCH(qint64, expectedMs);
        const ReconnectBackoff backoff(5000ms, 60000ms, [random] { return random; });
        QCOMPARE(backoff.delay(failures).count(), expectedMs);
    }

    // A cap below the base (short test timings) never makes a retry sooner than the base.
    void capBelowBaseKeepsTheBase()
    {
        const ReconnectBackoff backoff(200ms, 100ms, [] { return 1.0; });
        QCOMPARE(backoff.delay(0).count(), 200);
        QCOMPARE(backoff.delay(3).count(), 200);
    }

    // Without an injected source the delays still grow and stay within their bounds.
    void defaultRandomStaysWithinBounds()
    {
        const ReconnectBackoff backoff(5000ms, 60000ms);
        for (int i = 0; i < 200; ++i) {
            const qint64 delay = backoff.delay(2).count();
            QVERIFY2(delay > 15000 && delay <= 20000, qPrintable(QString::number(delay)));
        }
    }
};

TAMIRO_TEST_MAIN_CORE(TestReconnectBackoff)
#include "test_reconnect_backoff.moc"
