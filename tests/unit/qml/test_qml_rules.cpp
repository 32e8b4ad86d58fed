// Rules every QML file of the application keeps, read from the sources.
//
// Text shown in QML is plain unless a page says otherwise. Qt's Text and Label guess the
// format by default and switch to styled text when a string merely looks like markup, so a
// room name such as "<b>x</b><img src=...>" from a colleague would be drawn bold and could
// make the client fetch an address of the sender's choosing. Every Text or Label whose text
// is not a fixed literal must name its format; only our own escaped message rendering says
// RichText.
//
// Ids are 64-bit: a QML int property holding a room, message or user id cuts it at 2^31.

#include "test_main.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The property lines of a QML object body at its own level (nested objects left out).
QString ownLevel(QStringView body)
{
    QString out;
    int depth = 0;
    for (const QChar c : body) {
        if (c == u'{')
            ++depth;
        if (depth == 0)
            out += c;
        if (c == u'}')
            --depth;
    }
    return out;
}

// Line numbers of the Text and Label objects in `source` that show a bound text without
// naming its format.
QList<int> unnamedFormats(const QString &source)
{
    static const QRegularExpression object(QStringLiteral("(?<![\\w.])(Text|Label)\\s*\\{"));
    static const QRegularExpression textLine(
        QStringLiteral("(?m)^\\s*text\\s*:\\s*(.*)$"));
    static const QRegularExpression formatLine(QStringLiteral("(?m)^\\s*textFormat\\s*:"));
    static const QRegularExpression literal(
        QStringLiteral("^(\"[^\"]*\"|qsTr\\(\"[^\"]*\"\\))\\s*;?$"));
    QList<int> lines;
    for (auto it = object.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        qsizetype end = match.capturedEnd();
        for (int depth = 1; end < source.size() && depth > 0; ++end) {
            if (source[end] == u'{')
                ++depth;
            else if (source[end] == u'}')
                --depth;
        }
        // The body, without the closing brace.
        const QString own =
            ownLevel(QStringView(source).mid(match.capturedEnd(), end - match.capturedEnd() - 1));
        const auto text = textLine.match(own);
        if (!text.hasMatch() || literal.match(text.captured(1).trimmed()).hasMatch() ||
            formatLine.match(own).hasMatch())
            continue;
        lines.append(int(QStringView(source).left(match.capturedStart()).count(u'\n')) + 1);
    }
    return lines;
}

// Line numbers of int properties named like an id ("roomId", "messageId").
QList<int> intIds(const QString &source)
{
    static const QRegularExpression intId(
        QStringLiteral("(?m)^[ \\t]*(readonly[ \\t]+)?property[ \\t]+int[ \\t]+\\w*Id\\b"));
    QList<int> lines;
    for (auto it = intId.globalMatch(source); it.hasNext();)
        lines.append(int(QStringView(source).left(it.next().capturedStart()).count(u'\n')) + 1);
    return lines;
}

} // namespace

class TestQmlRules : public QObject {
    Q_OBJECT
private slots:
    void ruleReadsQml_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("flagged");
        QTest::newRow("bound text without format")
            << QStringLiteral("Item {\n  Text {\n    text: room.name\n  }\n}") << QList<int>{2};
        QTest::newRow("plain") << QStringLiteral(
                                      "Text {\n  text: room.name\n  textFormat: Text.PlainText\n}")
                               << QList<int>{};
        QTest::newRow("literal") << QStringLiteral("Label { text: \"保存\" }") << QList<int>{};
        QTest::newRow("format of a nested object does not count")
            << QStringLiteral("Label {\n  text: a.b\n  Text { textFormat: Text.PlainText }\n}")
            << QList<int>{1};
        QTest::newRow("content item")
            << QStringLiteral("Button {\n  contentItem: Text {\n    text: control.text\n  }\n}")
            << QList<int>{2};
        QTest::newRow("other types") << QStringLiteral("TextField { text: model.name }\n"
                                                       "MyText { text: model.name }")
                                     << QList<int>{};
        QTest::newRow("multi-line binding")
            << QStringLiteral("Text {\n  text: busy\n    ? a : b\n}") << QList<int>{1};
    }
    void ruleReadsQml()
    {
        QFETCH(QString, qml);
        QFETCH(QList<int>, flagged);
        QCOMPARE(unnamedFormats(qml), flagged);
    }

    void idRuleReadsQml_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("flagged");
        QTest::newRow("int id") << QStringLiteral("Item {\n    property int roomId: 0\n}")
                                << QList<int>{2};
        QTest::newRow("readonly int id")
            << QStringLiteral("readonly property int messageId: 1") << QList<int>{1};
        QTest::newRow("double id") << QStringLiteral("property double roomId: 0") << QList<int>{};
        QTest::newRow("int count") << QStringLiteral("property int idCount: 0") << QList<int>{};
    }
    void idRuleReadsQml()
    {
        QFETCH(QString, qml);
        QFETCH(QList<int>, flagged);
        QCOMPARE(intIds(qml), flagged);
    }

    void everyFileKeepsTheRules()
    {
        const QString root = qEnvironmentVariable("TAMIRO_QML_SOURCE_DIR");
        QVERIFY2(QFileInfo(root).isDir(), "TAMIRO_QML_SOURCE_DIR is not set to the app sources");
        QStringList offenders;
        int files = 0;
        QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString source = QString::fromUtf8(file.readAll());
            const QString where = QDir(root).relativeFilePath(path) + u':';
            for (int line : unnamedFormats(source))
                offenders.append(where + QString::number(line) +
                                 QStringLiteral(": Text/Label showing a bound text without "
                                                "textFormat (add textFormat: Text.PlainText)"));
            for (int line : intIds(source))
                offenders.append(where + QString::number(line) +
                                 QStringLiteral(": an id held in a 32-bit int property"));
        }
        QVERIFY(files > 20);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'\n')));
    }
};

TAMIRO_TEST_MAIN_CORE(TestQmlRules)
#include "test_qml_rules.moc"
