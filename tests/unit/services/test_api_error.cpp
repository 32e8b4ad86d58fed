/*
 * Checks the texts that errors turn into and the names given to HTTP status codes. Two tables
 * drive the tests: one takes an error kind and an optional cause to the full text of what(), the
 * other takes a status code to the name of its class. The last test covers the plain exception,
 * whose text gets a prefix, and the platform error, which hands back its code and message
 * unchanged.
 */
#include "services/api_error.h"
#include "test_main.h"

using namespace tamiro;
using Kind = ApiError::Kind;

// Lets a table column hold the kind, since Qt Test keeps the values of its columns by their
// meta-type. It stands outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(tamiro::ApiError::Kind)

class TestApiError : public QObject {
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("underlying");
        QTest::addColumn<QString>("text");
        QTest::newRow("connection timeout")
            << Kind::ConnectionTimeout << QString() << "ApiError [connection timeout]: msg";
        QTest::newRow("send timeout")
            << Kind::SendTimeout << QString() << "ApiError [send timeout]: msg";
        QTest::newRow("receive timeout")
            << Kind::ReceiveTimeout << QString() << "ApiError [receive timeout]: msg";
        QTest::newRow("bad certificate")
            << Kind::BadCertificate << QString() << "ApiError [bad certificate]: msg";
        QTest::newRow("bad response")
            << Kind::BadResponse << QString() << "ApiError [bad response]: msg";
        // The label in brackets is a text of its own and not the name of the kind: Cancelled reads
        // "request cancelled".
        QTest::newRow("cancelled")
            << Kind::Cancelled << QString() << "ApiError [request cancelled]: msg";
        // A cause is added on a second line after "Error: "; with an empty cause, as in the other
        // rows, there is no second line and no trailing newline.
        QTest::newRow("connection error with cause")
            << Kind::ConnectionError << QStringLiteral("Connection refused")
            << "ApiError [connection error]: msg\nError: Connection refused";
        QTest::newRow("unknown") << Kind::Unknown << QString() << "ApiError [unknown]: msg";
    }
    void textForm()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, underlying);
        QFETCH(QString, text);
        const ApiError error(kind, QStringLiteral("msg"), std::nullopt, underlying);
        QCOMPARE(QString::fromUtf8(error.what()), text);
        // No status was given, and the error keeps that as an empty optional instead of a number
        // such as 0.
        QCOMPARE(error.status(), std::nullopt);
    }

    void statusClass_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("101") << 101 << "informational";
        QTest::newRow("204") << 204 << "success";
        QTest::newRow("302") << 302 << "redirection";
        QTest::newRow("404") << 404 << "client error";
        QTest::newRow("503") << 503 << "server error";
        // A code outside 100 to 599 still gets a name, so the caller needs no range check of its
        // own.
        QTest::newRow("799") << 799 << "non-standard";
    }
    void statusClass()
    {
        QFETCH(int, status);
        QFETCH(QString, name);
        QCOMPARE(ApiError::statusClass(status), name);
    }

    void plainAndPlatformErrors()
    {
        // what() returns bytes, and the Japanese message survives the way there and back only if
        // they are read as UTF-8.
        QCOMPARE(QString::fromUtf8(AppException(QStringLiteral("認可エラー: x")).what()),
                 QStringLiteral("Exception: 認可エラー: x"));
        const PlatformError canceled(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));
        QCOMPARE(canceled.code(), QStringLiteral("CANCELED"));
        QCOMPARE(canceled.message(), QStringLiteral("User canceled"));
    }
};

TAMIRO_TEST_MAIN_CORE(TestApiError)
#include "test_api_error.moc"
