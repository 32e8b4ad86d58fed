// The shared formats: attachment kinds and their styles, sizes, time stamps, cut texts, the
// group roles, the relative time of last use and the unread badge.

#include "test_main.h"

#include "format/attachment_kind.h"
#include "format/badge_text.h"
#include "format/group_roles.h"
#include "format/relative_time.h"
#include "format/size_format.h"
#include "format/text_format.h"
#include "format/time_format.h"

#include <QJsonObject>

#include <limits>

using namespace tamiro;
using namespace tamiro::format;

// Pins down the texts and choices that the format helpers produce from plain values. Most tests
// are pairs: a _data slot fills a table of inputs and expected texts, and the slot of the same
// name runs once per row. Time-dependent helpers receive a fixed "now", so the results do not
// depend on the day of the run. The two classifications of a file, attachmentKind and kindFor, are
// tested apart because they give different answers for the same name and type, as do the two size
// formats.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void kind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("kind");

        // The type is matched without regard to case, and it decides although the .bin name says
        // nothing.
        QTest::newRow("image by type") << "photo.bin"
                                       << "IMAGE/PNG"
                                       << "image";
        // An image name is not enough without an image type, whereas the PDF name in the next row
        // does win over the same octet-stream type.
        QTest::newRow("png name, octet-stream") << "photo.png"
                                                << "application/octet-stream"
                                                << "file";
        QTest::newRow("upper-case PDF name") << "REPORT.PDF"
                                             << "application/octet-stream"
                                             << "pdf";
        QTest::newRow("pdf by type") << "report"
                                     << "application/pdf"
                                     << "pdf";
        QTest::newRow("video by type") << "clip"
                                       << "video/mp4"
                                       << "video";
        QTest::newRow("video by name") << "clip.MKV"
                                       << ""
                                       << "video";
        QTest::newRow("audio by type") << "a"
                                       << "audio/mpeg"
                                       << "audio";
        QTest::newRow("audio by name") << "a.flac"
                                       << ""
                                       << "audio";
        QTest::newRow("archive") << "src.tar.gz"
                                 << "application/gzip"
                                 << "archive";
        QTest::newRow("spreadsheet") << "売上.xlsx"
                                     << ""
                                     << "spreadsheet";
        QTest::newRow("text by name") << "notes.md"
                                      << ""
                                      << "text";
        // The parameter after the semicolon must not keep the type from matching.
        QTest::newRow("text by type") << "README"
                                      << "text/plain; charset=utf-8"
                                      << "text";
        QTest::newRow("code") << "main.rs"
                              << "text/x-rust"
                              << "code";
        // The type text/html also begins with text/, so the code rule has to be tried before the
        // general text rule.
        QTest::newRow("html is code, not text") << "index.html"
                                                << "text/html"
                                                << "code";
        QTest::newRow("video type wins over a pdf name") << "x.pdf"
                                                         << "video/webm"
                                                         << "video";
        QTest::newRow("no extension, no type") << "Makefile"
                                               << ""
                                               << "file";
        QTest::newRow("trailing dot") << "weird."
                                      << ""
                                      << "file";
    }
    void kind()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, kind);
        // The table uses an empty text for "no type"; it is turned into nullopt here so that the
        // helper sees an absent type and not an empty one.
        const std::optional<QString> type =
            mime.isEmpty() ? std::nullopt : std::optional<QString>(mime);
        QCOMPARE(attachmentKind(name, type), kind);
    }

    void kindStyles()
    {
        QCOMPARE(kindStyle(QStringLiteral("pdf")).background, QStringLiteral("#FEF2F2"));
        QCOMPARE(kindStyle(QStringLiteral("pdf")).color, QStringLiteral("#DC2626"));
        QCOMPARE(kindStyle(QStringLiteral("code")).color, QStringLiteral("#2563EB"));
        QCOMPARE(kindStyle(QStringLiteral("file")).background, QStringLiteral("#E3E8EA"));
        // A kind without a style of its own still gets a colour, so callers need not check the
        // name first.
        QCOMPARE(kindStyle(QStringLiteral("unknown")).color, QStringLiteral("#5C6E72"));
    }

    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative") << qint64(-5) << "";
        // Zero gives an empty text here, unlike formatBytes below, which shows "0 B".
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("one") << qint64(1) << "1 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // From 10 units on the decimal is dropped: 10240 / 1024 is 10 and gives "10 KB", while
        // 1536 / 1024 is 1.5 and keeps it.
        QTest::newRow("10240") << qint64(10240) << "10 KB";
        // 10752 / 1024 is 10.5, and the half goes up to 11.
        QTest::newRow("10.5 KB rounds") << qint64(10752) << "11 KB";
        // 5 MB and 300 KB are 5 + 300 / 1024, about 5.29, so the text is "5.3 MB".
        QTest::newRow("MB") << qint64(5 * 1024 * 1024 + 300 * 1024) << "5.3 MB";
        QTest::newRow("GB") << qint64(3) * 1024 * 1024 * 1024 << "3.0 GB";
        // GB is the largest unit, so 2048 GB is not turned into 2 TB.
        QTest::newRow("stays in GB") << qint64(2048) * 1024 * 1024 * 1024 << "2048 GB";
    }
    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        // The qualifier is needed: inside the class the plain name finds this slot, which takes no
        // arguments, and not the free function.
        QCOMPARE(format::formatSize(bytes), expected);
    }

    // The file list's sizes: one decimal from KB on, ties away from zero.
    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 1280 / 1024 is exactly 1.25. Rounding ties to the even digit would give 1.2, so this row
        // tells the two rules apart; 2.75 in the next row gives 2.8 under both.
        QTest::newRow("tie 1.25 KB rounds up") << qint64(1280) << "1.3 KB";
        QTest::newRow("tie 2.75 KB rounds up") << qint64(2816) << "2.8 KB";
        // 1279 / 1024 is about 1.249, just below the tie, and rounds down.
        QTest::newRow("just under a tie") << qint64(1279) << "1.2 KB";
        QTest::newRow("10 KB keeps its decimal") << qint64(10240) << "10.0 KB";
        // The unit is chosen from the byte count before rounding: 1048575 is still below 1 MB, and
        // its 1023.999 KB then rounds to 1024.0 without moving on to "1.0 MB".
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("tie 1.25 MB rounds up") << qint64(1310720) << "1.3 MB";
        QTest::newRow("1073741823") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.0 GB";
        QTest::newRow("stays in GB") << qint64(2048) * 1024 * 1024 * 1024 << "2048.0 GB";
        // The value is 2^63 - 1; divided by 2^30 it lies just below 2^33, which is 8589934592. The
        // row shows that nothing overflows at the top of the range.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8589934592.0 GB";
    }
    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(format::formatBytes(bytes), expected);
    }

    // What the viewer makes of a file: the first matching rule wins.
    void kindFor_data()
    {
        QTest::addColumn<QString>("name");
        // A QVariant column lets a row carry no MIME type at all, as an invalid variant, which
        // stays distinct from an empty text.
        QTest::addColumn<QVariant>("mime");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        QTest::newRow("PDF name beats octet-stream")
            << "report.PDF" << QVariant("application/octet-stream") << "pdf";
        QTest::newRow("pdf MIME, any name") << "scan" << QVariant("Application/PDF") << "pdf";
        QTest::newRow("txt without MIME") << "notes.txt" << none << "text";
        QTest::newRow("md") << "README.md" << none << "text";
        QTest::newRow("log") << "server.LOG" << none << "text";
        QTest::newRow("text/plain with parameters")
            << "memo" << QVariant("text/plain; charset=utf-8") << "text";
        // A text/ prefix is not enough for the text kind here, unlike text/plain in the row above.
        QTest::newRow("text/csv is not text") << "data.csv" << QVariant("text/csv") << "other";
        QTest::newRow("json is code") << "data.json" << none << "code";
        QTest::newRow("sh is code") << "build.sh" << QVariant("application/x-sh") << "code";
        // Both the text rule, by name, and the code rule, by type, would fit; the text rule comes
        // first. The next row is the mirror case, where the type says text and the name says code.
        QTest::newRow("txt before code MIME") << "a.txt" << QVariant("text/html") << "text";
        QTest::newRow("html sent as text/plain is text")
            << "page.html" << QVariant("text/plain") << "text";
        QTest::newRow("svg image") << "picture.svg" << QVariant("image/svg+xml") << "image";
        // The image rule is tried even before the PDF name, so moving it down would change this
        // row.
        QTest::newRow("image MIME wins over pdf name")
            << "scan.pdf" << QVariant("IMAGE/png") << "image";
        // Images are recognised by MIME type only; the name photo.png alone does not make the file
        // an image.
        QTest::newRow("png name without MIME") << "photo.png" << none << "other";
        QTest::newRow("zip") << "archive.zip" << none << "other";
        QTest::newRow("no dot, no MIME") << "Makefile" << none << "other";
        QTest::newRow("trailing dot") << "name." << none << "other";
        QTest::newRow("empty") << "" << none << "other";
    }
    void kindFor()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, mime);
        QFETCH(QString, expected);
        const std::optional<QString> m =
            mime.isValid() ? std::optional<QString>(mime.toString()) : std::nullopt;
        QCOMPARE(format::kindFor(name, m), expected);
    }

    void formatStamp_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 15), QTime(9, 5)) << "09:05";
        QTest::newRow("today, just after midnight")
            << QDateTime(QDate(2026, 12, 15), QTime(0, 0)) << "00:00";
        // Only 12 hours and 1 minute before "now", yet the date is shown: the calendar day
        // decides, not the time elapsed.
        QTest::newRow("yesterday")
            << QDateTime(QDate(2026, 12, 14), QTime(23, 59)) << "12/14 23:59";
        // Month, day and year are kept apart from the clock in padding: 1/3 has no leading zeros,
        // 07:08 has them.
        QTest::newRow("earlier this year")
            << QDateTime(QDate(2026, 1, 3), QTime(7, 8)) << "1/3 07:08";
        QTest::newRow("last year")
            << QDateTime(QDate(2025, 12, 31), QTime(18, 30)) << "2025/12/31 18:30";
        // A time 11 hours ahead on the same day is shown like any other time of today.
        QTest::newRow("later today") << QDateTime(QDate(2026, 12, 15), QTime(23, 0)) << "23:00";
    }
    void formatStamp()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0));
        QCOMPARE(format::formatStamp(time, now), expected);
    }
    void formatStampWithoutTime()
    {
        QCOMPARE(format::formatStamp(std::nullopt), QString());
        // A present but invalid QDateTime must give the same empty text as an absent one.
        QCOMPARE(format::formatStamp(std::optional<QDateTime>(QDateTime())), QString());
    }

    void truncate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNone");
        QTest::addColumn<QString>("expected");
        // A text with nothing left after trimming gives no value, not an empty text, hence the
        // separate isNone column.
        QTest::newRow("blank") << QStringLiteral("  \n ") << true << QString();
        QTest::newRow("short, trimmed") << QStringLiteral("  abc ") << false << "abc";
        QTest::newRow("exactly the limit") << QStringLiteral("12345") << false << "12345";
        // The limit of 5 counts the kept text; the ellipsis comes on top, so the result has 6
        // characters.
        QTest::newRow("cut") << QStringLiteral("123456") << false << "12345…";
        // The emoji takes two UTF-16 units, so the text has 6 units and a cut after 5 would leave
        // half a surrogate pair. The cut moves back to 4.
        QTest::newRow("emoji not cut in half")
            << QStringLiteral("1234😀") << false << QStringLiteral("1234…");
    }
    void truncate()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNone);
        QFETCH(QString, expected);
        const auto result = format::truncate(text, 5);
        QCOMPARE(!result.has_value(), isNone);
        // The expected text is only compared when there is a value, because dereferencing an empty
        // optional is undefined.
        if (result)
            QCOMPARE(*result, expected);
        QVERIFY(!format::truncate(std::nullopt, 5));
    }

    void manageGroup()
    {
        auto member = [](qint64 id, const char *role) {
            return RoomMember::fromJson(
                QJsonObject{{"id", id}, {"name", "x"}, {"role", QString::fromLatin1(role)}});
        };
        const QList<RoomMember> members{member(1, "owner"), member(2, "admin"),
                                        member(3, "member")};
        QVERIFY(canManageGroup(members, 1));
        QVERIFY(canManageGroup(members, 2));
        QVERIFY(!canManageGroup(members, 3));
        // Id 4 is not in the list, and the next check has no id at all; both must be denied rather
        // than fail.
        QVERIFY(!canManageGroup(members, 4));
        QVERIFY(!canManageGroup(members, std::nullopt));
    }

    void roleOrder()
    {
        auto member = [](qint64 id, const char *name, const char *role) {
            return RoomMember::fromJson(QJsonObject{{"id", id},
                                                    {"name", QString::fromUtf8(name)},
                                                    {"role", QString::fromLatin1(role)}});
        };
        // The input order is mixed on purpose. Sorted, owner 4 comes first, then the admins by
        // name, "c" (5) before "z" (2), then the rest by name, "B" (6), "a" (3), "b" (1).
        const QList<RoomMember> members{member(1, "b", "member"), member(2, "z", "admin"),
                                        member(3, "a", "guest"),  member(4, "y", "owner"),
                                        member(5, "c", "admin"),  member(6, "B", "member")};
        QList<qint64> order;
        for (const RoomMember &m : sortedByRole(members))
            order.append(m.id());
        // Any role but owner and admin ranks with the members; "B" sorts before "a" by code unit.
        QCOMPARE(order, (QList<qint64>{4, 5, 2, 6, 3, 1}));
        QCOMPARE(roleOf(members, 2), QStringLiteral("admin"));
        // An unknown id and an absent one both yield an empty role.
        QCOMPARE(roleOf(members, 99), QString());
        QCOMPARE(roleOf(members, std::nullopt), QString());
    }

    void relativeTime_data()
    {
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0, 0));
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "未使用";
        // Text that cannot be read as a time is treated like a missing value.
        QTest::newRow("bad text") << QVariant(QStringLiteral("yesterday")) << "未使用";
        QTest::newRow("59 s") << QVariant(now.addSecs(-59)) << "たった今";
        QTest::newRow("60 s") << QVariant(now.addSecs(-60)) << "1 分前";
        // Units are cut off, not rounded: 3599 s are 59 whole minutes, and the 90 minutes of the
        // next row are 1 whole hour.
        QTest::newRow("59 min 59 s") << QVariant(now.addSecs(-3599)) << "59 分前";
        QTest::newRow("90 min") << QVariant(now.addSecs(-90 * 60)) << "1 時間前";
        // The value may also be ISO text. It is written in UTC while "now" is local, so the helper
        // must respect the zone mark or the age would be off by the local offset.
        QTest::newRow("29 days as text")
            << QVariant(now.addDays(-29).toUTC().toString(Qt::ISODate)) << "29 日前";
        // Past the range counted in days the date itself is shown: 15 days back from 12/15 is
        // 11/30, and 30 more make 10/31.
        QTest::newRow("45 days") << QVariant(now.addDays(-45)) << "2026/10/31";
        // Month and day are padded to two digits, but the year 987 is not padded to four.
        QTest::newRow("years ago, padded")
            << QVariant(QDateTime(QDate(987, 3, 4), QTime(8, 0))) << "987/03/04";
        // A time ahead of "now" reads as "just now" instead of giving a negative count.
        QTest::newRow("future") << QVariant(now.addSecs(3600)) << "たった今";
    }
    void relativeTime()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // This must stay equal to the "now" in relativeTime_data, since the rows are offsets from
        // that one.
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0, 0));
        QCOMPARE(formatRelative(value, now), expected);
    }

    void badgeText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-3) << "";
        QTest::newRow("one") << qint64(1) << "1";
        QTest::newRow("99") << qint64(99) << "99";
        QTest::newRow("100") << qint64(100) << "99+";
        // 2^40 does not fit in 32 bits, and its low 32 bits are all zero, so a narrowed count
        // would show no badge instead of "99+".
        QTest::newRow("huge") << (qint64(1) << 40) << "99+";
    }
    void badgeText()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(unreadBadgeText(count), expected);
    }
};

TAMIRO_TEST_MAIN_CORE(TestFormat)
#include "test_format.moc"
