/*
 * Checks the text of log lines and how captures nest. A LogCapture collects lines from its
 * construction until its scope ends.
 */
#include "services/log.h"
#include "test_main.h"

#include <stdexcept>

using namespace tamiro;

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void formatsTagAndMessage()
    {
        LogCapture capture;
        logLine(QStringLiteral("API"), QStringLiteral("GET /x"));
        // The exception's what() is added after a colon.
        logError(QStringLiteral("Realtime"), QStringLiteral("subscribe failed"),
                 std::runtime_error("boom"));
        QCOMPARE(capture.lines(),
                 QStringList({QStringLiteral("[API] GET /x"),
                              QStringLiteral("[Realtime] subscribe failed: boom")}));
        QCOMPARE(capture.linesWithTag(QStringLiteral("API")).size(), 1);
    }

    void captureEndsWithScope()
    {
        LogCapture outer;
        {
            LogCapture inner;
            logLine(QStringLiteral("main"), QStringLiteral("one"));
            QCOMPARE(inner.lines().size(), 1);
        }
        logLine(QStringLiteral("main"), QStringLiteral("two"));
        // The outer capture also received "one" while the inner one was active, and it keeps
        // collecting after the inner one ends.
        QCOMPARE(outer.lines().size(), 2);
    }
};

TAMIRO_TEST_MAIN_CORE(TestLog)
#include "test_log.moc"
