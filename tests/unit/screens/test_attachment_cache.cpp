// The attachment viewer's cache: file names after a stable hash of the URL and the sanitised
// name, hostile names that stay inside the directory, a directory only its owner can enter, and
// what counts as an earlier complete download.

#include "screens/attachment/attachment_cache.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tamiro;

namespace {

// The number 1771603608 in the expectations below is the hash of exactly this text, so changing
// the URL means changing it in each place.
const QString kUrl = QStringLiteral("https://acme.example/api/mobile/acme/attachments/1");

} // namespace

// Mostly works on real files, each test in its own QTemporaryDir, which is removed with its
// contents when the object goes out of scope.
class TestAttachmentCache : public QObject {
    Q_OBJECT

private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        // The expected name is "preview-", the URL hash in decimal, "-" and then the cleaned name.
        const QString prefix = QStringLiteral("preview-1771603608-");
        QTest::newRow("plain") << "議事録.pdf" << prefix + "議事録.pdf";
        QTest::newRow("slash and colon") << "a/b:c.txt" << prefix + "a_b_c.txt";
        QTest::newRow("backslash") << "a\\b.txt" << prefix + "a_b.txt";
        // Each slash becomes one underscore and the dots stay, so "../../x" turns into ".._.._x",
        // a single path component.
        QTest::newRow("climbing out") << "../../x" << prefix + ".._.._x";
        // Built with arg() because a plain C string would end at the NUL.
        QTest::newRow("NUL") << QStringLiteral("a%1b").arg(QChar(0)) << prefix + "a_b";
        // The dots may stay: behind the prefix they no longer name the parent directory.
        QTest::newRow("dot dot alone") << ".." << prefix + "..";
        QTest::newRow("empty") << "" << prefix;
    }
    void fileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QCOMPARE(AttachmentCache::fileNameFor(kUrl, name), fileName);
    }

    void hashIsStableAndPerUrl()
    {
        // The same number in every run (the cache outlives the process).
        QCOMPARE(AttachmentCache::urlHash(kUrl), 1771603608u);
        QVERIFY(AttachmentCache::urlHash(kUrl) != AttachmentCache::urlHash(kUrl + "0"));
    }

    // The limit is in UTF-8 bytes, not characters. The kanji name has 300 characters but 296 * 3 +
    // 4 = 892 bytes, and the emoji name 148 * 4 + 3 = 595, before the 19 bytes of the prefix.
    void longNamesFitAndKeepTheirExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("300 ASCII") << QString(296, u'x') + ".txt"
                                   << ".txt";
        QTest::newRow("300 kanji") << QString(296, u'資') + ".pdf"
                                   << ".pdf";
        QTest::newRow("148 emoji") << QString::fromUtf8("😀").repeated(148) + ".md"
                                   << ".md";
        // With no dot to keep, the name may simply be cut, so the last letter is all that can be
        // checked.
        QTest::newRow("no extension") << QString(300, u'y') << "y";
    }
    void longNamesFitAndKeepTheirExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const QString fileName = AttachmentCache::fileNameFor(kUrl, name);
        // Common file systems allow 255 bytes for one name.
        QVERIFY2(fileName.toUtf8().size() <= 255, qPrintable(QString::number(fileName.size())));
        QVERIFY(fileName.startsWith("preview-1771603608-"));
        QVERIFY(fileName.endsWith(extension));
        QVERIFY(!fileName.back().isHighSurrogate());
        QTemporaryDir dir;
        // Writing a real file shows that the file system accepts the shortened name and that
        // store() uses the same name as fileNameFor().
        const QString path = AttachmentCache(dir.path()).store(kUrl, name, "bytes");
        QCOMPARE(QFileInfo(path).fileName(), fileName);
        QVERIFY(QFile::exists(path));
    }

    void hostileNamesStayInTheDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("../../x") << "../../x";
        QTest::newRow("..\\..\\x") << "..\\..\\x";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("a/b:c.txt") << "a/b:c.txt";
        QTest::newRow("300 characters") << QString(150, u'.') + QString(150, u'/');
    }
    void hostileNamesStayInTheDirectory()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        // Neither level exists yet, so store() has to create both.
        const QString directory = root.filePath("cache/previews");
        const QString path = AttachmentCache(directory).store(kUrl, name, "bytes");
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(directory).absolutePath());
        // Hidden files are listed too, so a leftover temporary file would also be counted.
        QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Nothing was written next to the cache directory or above it.
        QCOMPARE(QDir(root.filePath("cache")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"previews"});
    }

    void directoryIsTheOwnersOnly()
    {
        QTemporaryDir root;
        const QString directory = root.filePath("previews");
        AttachmentCache cache(directory);
        cache.store(kUrl, "a.txt", "bytes");
        // The mask drops the owner's bits, so the comparison fails if group or others hold a
        // single right.
        QCOMPARE(QFileInfo(directory).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // A directory that was there before, open to everyone, is closed as well.
        QVERIFY(QFile::setPermissions(directory, QFileDevice::Permissions(0x7777)));
        cache.store(kUrl, "b.txt", "bytes");
        QVERIFY(!(QFileInfo(directory).permissions() & QFileDevice::ReadOther));
    }

    // An empty file counts as a download that never finished, so find() skips it and a later
    // store() fills the same path.
    void onlyACompleteRegularFileIsFound()
    {
        QTemporaryDir root;
        AttachmentCache cache(root.filePath("previews"));
        QVERIFY(!cache.find(kUrl, "a.txt"));
        const QString path = cache.store(kUrl, "a.txt", "");
        QVERIFY2(!cache.find(kUrl, "a.txt"), "an empty file is no download");
        QCOMPARE(cache.store(kUrl, "a.txt", "bytes"), path);
        QCOMPARE(cache.find(kUrl, "a.txt"), path);
        // Two stores of one name leave one file: the second replaces the first, with nothing
        // beside it.
        QCOMPARE(QDir(cache.directory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    // Puts a symbolic link where the cache would write. Following it would overwrite a file
    // outside the directory.
    void aPlantedLinkIsReplacedNotFollowed()
    {
        QTemporaryDir root;
        AttachmentCache cache(root.filePath("previews"));
        // The link is made before any store(), so the directory has to be created here.
        QVERIFY(QDir().mkpath(cache.directory()));
        const QString elsewhere = root.filePath("elsewhere.txt");
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("theirs");
        // Closing flushes the text to disk before it is read back through another QFile.
        target.close();
        const QString path = cache.pathFor(kUrl, "a.txt");
        QVERIFY(QFile::link(elsewhere, path));
        // The target holds six bytes, so the refusal comes from the link and not from the rule on
        // empty files.
        QVERIFY(!cache.find(kUrl, "a.txt"));
        cache.store(kUrl, "a.txt", "ours");
        // The link itself must give way to a regular file; the two reads below then show that only
        // the cache's copy changed.
        QVERIFY(!QFileInfo(path).isSymLink());
        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), "ours");
        QFile untouched(elsewhere);
        QVERIFY(untouched.open(QIODevice::ReadOnly));
        QCOMPARE(untouched.readAll(), "theirs");
    }
};

TAMIRO_TEST_MAIN_CORE(TestAttachmentCache)
#include "test_attachment_cache.moc"
