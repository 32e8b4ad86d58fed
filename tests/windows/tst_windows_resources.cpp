// tamiro.exe's resources, compiled with mingw-w64's windres from the generated tamiro.rc into
// the object the Windows build links, and read back out of that object: the version block (the
// binary VS_VERSIONINFO tree Windows reads, UTF-16 text), the manifest and icon group 101.

#include "test_main.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// One node of a VS_VERSIONINFO tree: length, value length, type (1 = text), a UTF-16 key, the
// value and the children, each part aligned to 32 bits from the start of the tree.
struct VersionNode {
    QString key;
    // Raw bytes as stored, including any terminating NUL of a text; textValue() decodes them.
    QByteArray value;
    // Also decides the unit of the stored value length: 16-bit characters for text, bytes
    // otherwise.
    bool text = false;
    QList<VersionNode> children;

    // Looks at direct children only and returns the first exact match, or null. The pointer leads
    // into the children list, so it is valid only while this node lives and the list is unchanged.
    const VersionNode *child(const QString &name) const
    {
        for (const VersionNode &node : children) {
            if (node.key == name)
                return &node;
        }
        return nullptr;
    }
};

// Reads a little-endian 16-bit number: bytes 11 04 give 0x0411. The caller must make sure that
// both bytes exist. Without the uchar casts a byte such as 0xb0 could be sign-extended and spoil
// the upper half.
quint16 word(const QByteArray &data, qsizetype at)
{
    return quint16(uchar(data.at(at))) | quint16(uchar(data.at(at + 1))) << 8;
}

// Low word first: bytes BD 04 EF FE give the words 0x04BD and 0xFEEF, and so 0xFEEF04BD.
quint32 dword(const QByteArray &data, qsizetype at)
{
    return quint32(word(data, at)) | quint32(word(data, at + 2)) << 16;
}

// The NUL-terminated UTF-16 text at `at`; `end` receives the offset after the NUL.
QString utf16(const QByteArray &data, qsizetype at, qsizetype limit, qsizetype *end)
{
    QString text;
    // Needs both bytes of a unit below the limit, so a text without a NUL ends at the limit
    // instead of running into the next node.
    while (at + 1 < limit) {
        const quint16 unit = word(data, at);
        at += 2;
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    *end = at;
    return text;
}

// Reads the node at `at` and, by recursion, everything below it. On success `next` receives the
// node's end without padding, so the caller aligns it before reading a sibling. On failure `next`
// is left alone and the node may be partly filled.
bool parseNode(const QByteArray &data, qsizetype base, qsizetype at, VersionNode *node,
               qsizetype *next)
{
    // Rounds up to a multiple of four counted from the tree's start, because the tree may lie at
    // any offset in the object. With base 102, offset 107 is 5 bytes in, rounds to 8 and becomes
    // 110.
    auto align = [base](qsizetype offset) { return base + ((offset - base + 3) & ~qsizetype(3)); };
    if (at + 6 > data.size())
        return false;
    const qsizetype length = word(data, at);
    const qsizetype valueLength = word(data, at + 2);
    node->text = word(data, at + 4) == 1;
    const qsizetype end = at + length;
    // A node holds at least its six-byte header. Once its end is known to lie inside the data, the
    // key and value can be read up to that end.
    if (length < 6 || end > data.size())
        return false;
    qsizetype offset = 0;
    node->key = utf16(data, at + 6, end, &offset);
    offset = align(offset);
    // A stored length of 7 means 14 bytes for a text but 7 bytes for a binary value.
    const qsizetype valueBytes = node->text ? valueLength * 2 : valueLength;
    if (offset + valueBytes > end)
        return false;
    node->value = data.mid(offset, valueBytes);
    offset = align(offset + valueBytes);
    while (offset < end) {
        VersionNode child;
        // The offset goes in by value as the child's start and comes back as its end; `next` is
        // written last, so the two uses do not clash.
        if (!parseNode(data, base, offset, &child, &offset))
            return false;
        node->children.append(child);
        offset = align(offset);
    }
    *next = end;
    return true;
}

// Stops at the first NUL, so the terminator does not become part of the compared string.
QString textValue(const VersionNode &node)
{
    QString text;
    for (qsizetype i = 0; i + 1 < node.value.size(); i += 2) {
        const quint16 unit = word(node.value, i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Copies the text without its NUL, in the host's byte order, so searching the object with it
// relies on a little-endian host.
QByteArray utf16Bytes(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// "1.0.2" and "63" as the four 16-bit parts of a Windows file version.
QList<quint16> expectedVersionParts()
{
    QList<quint16> parts;
    // toUInt() gives 0 for a part that is not a number. The number of parts is not checked here;
    // fixedFileVersion() requires four.
    for (const QString &part : QStringLiteral(TAMIRO_PROJECT_VERSION).split(QLatin1Char('.')))
        parts.append(quint16(part.toUInt()));
    parts.append(quint16(QStringLiteral(TAMIRO_BUILD_NUMBER_TEXT).toUInt()));
    return parts;
}

} // namespace

// initTestCase() compiles the resources once and fills the fields, which the tests then only read.
// Qt Test runs it first and skips the tests if it fails, so they can count on a parsed tree.
class WindowsResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void versionStrings_data();
    void versionStrings();
    void fixedFileVersion();
    void manifest();
    void iconGroup101();

private:
    // Keeps the compiled object on disk for the whole run, since iconGroup101() passes it to
    // windres again; it is deleted with this member.
    QTemporaryDir m_dir;
    QByteArray m_object;
    VersionNode m_version;
};

void WindowsResourcesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString object = m_dir.filePath(QStringLiteral("tamiro_rc.o"));
    QProcess windres;
    // Puts error output into the same channel, so that readAll() below can show why windres
    // failed.
    windres.setProcessChannelMode(QProcess::MergedChannels);
    windres.start(QStringLiteral(TAMIRO_WINDRES),
                  {QStringLiteral(TAMIRO_WINDOWS_RC), QStringLiteral("-O"), QStringLiteral("coff"),
                   QStringLiteral("-o"), object});
    // Also false when windres could not be started, so the exit code is read only after a real
    // run.
    QVERIFY(windres.waitForFinished(60000));
    QVERIFY2(windres.exitCode() == 0, windres.readAll().constData());

    QFile file(object);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_object = file.readAll();
    // The tree starts six bytes before its key.
    const qsizetype key = m_object.indexOf(utf16Bytes(QStringLiteral("VS_VERSION_INFO")));
    QVERIFY2(key >= 6, "no version block in the object");
    qsizetype end = 0;
    // Base and start are the same here because this node is the root; the six bytes before its key
    // are the length, value length and type words.
    QVERIFY(parseNode(m_object, key - 6, key - 6, &m_version, &end));
    QCOMPARE(m_version.key, QStringLiteral("VS_VERSION_INFO"));
}

void WindowsResourcesTest::versionStrings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Adjacent literals are joined by the compiler: version 1.0.2 and build 63 give 1.0.2+63,
    // whereas the fixed block holds the same numbers as four separate parts.
    const QString versionText = QStringLiteral(TAMIRO_PROJECT_VERSION "+" TAMIRO_BUILD_NUMBER_TEXT);
    QTest::newRow("product") << QStringLiteral("ProductName") << QStringLiteral("タミロ");
    QTest::newRow("description") << QStringLiteral("FileDescription")
                                 << QStringLiteral("タミロ - 社内チャット");
    QTest::newRow("file version") << QStringLiteral("FileVersion") << versionText;
    QTest::newRow("product version") << QStringLiteral("ProductVersion") << versionText;
    QTest::newRow("internal name") << QStringLiteral("InternalName") << QStringLiteral("tamiro");
    QTest::newRow("file name") << QStringLiteral("OriginalFilename")
                               << QStringLiteral("tamiro.exe");
}

void WindowsResourcesTest::versionStrings()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // The strings lie three levels down: StringFileInfo, then one table per language, then the
    // entries by name. Exactly one table is expected, so a second language would fail here.
    const VersionNode *strings = m_version.child(QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    QCOMPARE(strings->children.size(), 1);
    // Japanese, Unicode; the translation table says the same.
    const VersionNode &table = strings->children.constFirst();
    QCOMPARE(table.key, QStringLiteral("041104b0"));
    const VersionNode *value = table.child(key);
    QVERIFY2(value, qPrintable(key));
    QVERIFY(value->text);
    QCOMPARE(textValue(*value), expected);

    const VersionNode *variables = m_version.child(QStringLiteral("VarFileInfo"));
    QVERIFY(variables);
    const VersionNode *translation = variables->child(QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(word(translation->value, 0), quint16(0x0411));
    // 1200 is 0x04b0, the second half of the table key above, as 0x0411 is the first.
    QCOMPARE(word(translation->value, 2), quint16(1200));
}

void WindowsResourcesTest::fixedFileVersion()
{
    // VS_FIXEDFILEINFO: signature, structure version, file version (MS, LS), product version.
    QCOMPARE(m_version.value.size(), 52);
    QCOMPARE(dword(m_version.value, 0), quint32(0xFEEF04BD));
    const QList<quint16> parts = expectedVersionParts();
    QCOMPARE(parts.size(), 4);
    // The file version starts at byte 8 and the product version at byte 16, each as two 32-bit
    // numbers; both must carry the same four parts.
    for (const qsizetype at : {qsizetype(8), qsizetype(16)}) {
        // The upper half of each number comes first. For 1.0.2 build 63 the pair is 0x00010000 and
        // 0x0002003F, which splits into 1, 0, 2 and 63.
        const QList<quint16> actual{
            quint16(dword(m_version.value, at) >> 16), quint16(dword(m_version.value, at)),
            quint16(dword(m_version.value, at + 4) >> 16), quint16(dword(m_version.value, at + 4))};
        QCOMPARE(actual, parts);
    }
    // An application (VFT_APP) for Windows NT (VOS_NT_WINDOWS32).
    QCOMPARE(dword(m_version.value, 32), quint32(0x00040004));
    QCOMPARE(dword(m_version.value, 36), quint32(1));
}

void WindowsResourcesTest::manifest()
{
    // A manifest resource is its XML, byte for byte.
    const qsizetype begin = m_object.indexOf("<assembly");
    const qsizetype end = m_object.indexOf("</assembly>");
    QVERIFY(begin >= 0 && end > begin);
    // The 11 added is the length of the closing tag, which the search finds only the start of.
    QXmlStreamReader xml(m_object.mid(begin, end - begin + 11));
    QString level;
    QString dpiAwareness;
    QStringList supportedSystems;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("requestedExecutionLevel"))
            level = xml.attributes().value(QLatin1String("level")).toString();
        else if (xml.name() == QLatin1String("dpiAwareness"))
            dpiAwareness = xml.readElementText();
        else if (xml.name() == QLatin1String("supportedOS"))
            supportedSystems << xml.attributes().value(QLatin1String("Id")).toString();
    }
    // The loop also ends on a parse error, so this tells a malformed manifest from one read to its
    // end.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(level, QStringLiteral("asInvoker"));
    QCOMPARE(dpiAwareness, QStringLiteral("PerMonitorV2"));
    // The Windows 10 (and 11) compatibility id.
    QCOMPARE(supportedSystems,
             QStringList{QStringLiteral("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")});
}

void WindowsResourcesTest::iconGroup101()
{
    // windres turns the object back into a resource script; the group icon (type 14) with id
    // 101 lists its images with their widths (0 stands for 256).
    QProcess windres;
    // Without an output file windres writes the script to standard output. The channels are not
    // merged here, so warnings cannot mix with the script.
    windres.start(QStringLiteral(TAMIRO_WINDRES),
                  {QStringLiteral("-i"), m_dir.filePath(QStringLiteral("tamiro_rc.o")),
                   QStringLiteral("-O"), QStringLiteral("rc")});
    QVERIFY(windres.waitForFinished(60000));
    QCOMPARE(windres.exitCode(), 0);
    const QString script = QString::fromUtf8(windres.readAllStandardOutput());
    const qsizetype group = script.indexOf(
        QRegularExpression(QStringLiteral("^101 14 "), QRegularExpression::MultilineOption));
    QVERIFY2(group >= 0, "no icon group 101");
    // Cut at the first END line after the header, so that entries of a later resource are not
    // counted.
    const QString body = script.mid(group, script.indexOf(QStringLiteral("\nEND"), group) - group);
    QList<int> widths;
    // Matches an entry whose first four bytes are printed as octal escapes: width, height and two
    // zeros, followed by 1 plane and 32 bits per pixel. Images of another depth are not collected.
    const QRegularExpression element(
        QStringLiteral("\"\\\\(\\d{3})\\\\\\d{3}\\\\000\\\\000\", 1, 32"));
    // The captured digits are octal, hence base 8: 060 is 48.
    for (auto it = element.globalMatch(body); it.hasNext();)
        widths << it.next().captured(1).toInt(nullptr, 8);
    // Makes the order of images in the group irrelevant; the 256 pixel image, stored as 0, sorts
    // first.
    std::sort(widths.begin(), widths.end());
    QCOMPARE(widths, (QList<int>{0, 16, 32, 48, 64}));
    // The manifest is resource 1 of type 24, as Windows looks for it.
    QVERIFY(script.contains(
        QRegularExpression(QStringLiteral("^1 24 "), QRegularExpression::MultilineOption)));
}

// The include below brings in the code moc generates, needed because the Q_OBJECT class is defined
// in this source file and not in a header.
TAMIRO_TEST_MAIN_CORE(WindowsResourcesTest)
#include "tst_windows_resources.moc"
