// What a task row shows: the overdue rule and the due time texts.

#include "test_main.h"

#include "screens/tasks/task_rules.h"

#include <QJsonObject>

using namespace tamiro;

namespace {

// Makes a task by way of JSON, as the service would send it. Without a due time the key is left
// out. The time is written in UTC because Qt's ISO text for a local time has no offset; the text
// also stops at whole seconds.
ChatTask taskWith(std::optional<QDateTime> due, const QString &status)
{
    QJsonObject json{{"id", 7}, {"title", "t"}, {"status", status}};
    if (due)
        json.insert("due_at", due->toUTC().toString(Qt::ISODate));
    return ChatTask::fromJson(json);
}

} // namespace

class TestTaskRules : public QObject {
    Q_OBJECT

private slots:
    void overdue_data()
    {
        QTest::addColumn<QVariant>("dueOffsetSeconds"); // invalid: no due time
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("past, open") << QVariant(-3600) << "open" << true;
        QTest::newRow("a second ago, open") << QVariant(-1) << "open" << true;
        QTest::newRow("past, done") << QVariant(-3600) << "done" << false;
        // The rule is strictly "before now", so a task becomes overdue one second after its due
        // time in this table.
        QTest::newRow("exactly now is not before now") << QVariant(0) << "open" << false;
        QTest::newRow("future, open") << QVariant(3600) << "open" << false;
        QTest::newRow("no due time") << QVariant() << "open" << false;
        // Only "done" keeps a past task from being overdue; a status the program doesn't know is
        // treated like an open one.
        QTest::newRow("unknown status counts as not done") << QVariant(-60) << "later" << true;
    }
    void overdue()
    {
        QFETCH(QVariant, dueOffsetSeconds);
        QFETCH(QString, status);
        QFETCH(bool, overdue);
        const QDateTime now = QDateTime::currentDateTime().addMSecs(0);
        // The due time loses its milliseconds in taskWith, so now must lose them too. With now at
        // 10:00:00.250, a task due "now" would come back as 10:00:00.000 and count as overdue.
        const QDateTime whole = now.addMSecs(-now.time().msec()); // the service sends seconds
        std::optional<QDateTime> due;
        if (dueOffsetSeconds.isValid())
            due = whole.addSecs(dueOffsetSeconds.toInt());
        QCOMPARE(tasks::isOverdue(taskWith(due, status), whole), overdue);
        // The row is built with the same now, so what is shown can't differ from the rule.
        QCOMPARE(tasks::taskRow(taskWith(due, status), whole).value("overdue").toBool(), overdue);
    }

    void toggledStatus()
    {
        QCOMPARE(tasks::toggledStatus(taskWith(std::nullopt, "open")), QStringLiteral("done"));
        QCOMPARE(tasks::toggledStatus(taskWith(std::nullopt, "done")), QStringLiteral("open"));
    }

    void dueTexts_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("choice");
        // The stamp leaves out the year and the leading zeros of month and day, and the text of
        // the choice has both. Hours and minutes have two digits in either.
        QTest::newRow("unpadded month and day")
            << QDateTime(QDate(2026, 1, 5), QTime(9, 7)) << "1/5 09:07"
            << "2026/01/05 09:07";
        QTest::newRow("two digits, late evening")
            << QDateTime(QDate(2026, 12, 16), QTime(23, 59)) << "12/16 23:59"
            << "2026/12/16 23:59";
        QTest::newRow("midnight is 00") << QDateTime(QDate(2027, 3, 1), QTime(0, 0)) << "3/1 00:00"
                                        << "2027/03/01 00:00";
    }
    void dueTexts()
    {
        QFETCH(QDateTime, due);
        QFETCH(QString, stamp);
        QFETCH(QString, choice);
        QCOMPARE(tasks::dueStamp(due), stamp);
        QCOMPARE(tasks::dueChoiceText(due), choice);
    }

    void noDueTime()
    {
        // The two places treat a missing due time differently: the choice says so in words, while
        // the row's text stays empty.
        QCOMPARE(tasks::dueChoiceText(std::nullopt), QStringLiteral("期限なし"));
        QCOMPARE(tasks::taskRow(taskWith(std::nullopt, "open"), QDateTime::currentDateTime())
                     .value("dueText")
                     .toString(),
                 QString());
    }
};

TAMIRO_TEST_MAIN_CORE(TestTaskRules)
#include "test_task_rules.moc"
