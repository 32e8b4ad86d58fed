// The remote picture item against the devserver: an attachment fetched with the stored token
// and painted to fit or to cover (rounded or not), the states without a token and after a
// failure, and an item that goes away while its fetch is out.

#include "qml_test_support.h"
#include "test_main.h"

#include "memory_secure_store.h"
#include "server/dev_server.h"
#include "server/test_mode.h"
#include "task_wait.h"

#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/api_client.h"
#include "services/mobile_api_service.h"
#include "services/token_storage.h"
#include "widgets/remote_image.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::test;

namespace {

// Keeps one devserver and one window for the whole class and checks RemoteImage items against
// server answers and grabbed pixels. initTestCase() stores a token, uploads a 40 x 20 red picture
// with it and keeps the attachment's id and URL. The tests build their items through create(),
// which sets the properties before the component completes, and then wait for a status. The
// server's request log tells whether a fetch went out and with which header. cleanup() empties
// that log and deletes items left in the window, so a row does not see what the row before it did.
const QString sato = QStringLiteral("hina.sato@example.jp");
const QColor red(255, 0, 0);

// Thresholds instead of equality leave room for blending at edges. The white window background
// fails because its green and blue are 255, and a see-through pixel fails on alpha.
bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60 && c.alpha() > 200;
}

} // namespace

class RemoteImageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name, fills the table first and then runs the
    // test once per row, with cleanup() after each row.
    void paintsTheAttachment_data();
    void paintsTheAttachment();
    void statesWithoutAPicture_data();
    void statesWithoutAPicture();
    void dyingItemAbortsItsFetch();

private:
    // A RemoteImage in the window, given its properties before it completes (so the first
    // fetch already uses them), with the test's container or none.
    RemoteImage *create(const QVariantMap &properties, bool withContainer = true,
                        ProviderContainer *container = nullptr);
    // The path by which the server's test mode looks up and delays requests; an id of 12 gives
    // /api/mobile/acme/attachments/12. Of use only after initTestCase() has set the id.
    QString attachmentPath() const
    {
        return QStringLiteral("/api/mobile/acme/attachments/%1").arg(m_attachmentId);
    }

    // Members are destroyed in reverse order: the window goes first, then the engine, the
    // container and at last the server.
    devserver::DevServer m_server;
    // One map behind several stores: the container's token storage and the one that uploads both
    // read the token put in here.
    std::shared_ptr<QHash<QString, QString>> m_store = std::make_shared<QHash<QString, QString>>();
    std::unique_ptr<ProviderContainer> m_container;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_url; // the uploaded picture: 40 x 20, red
    qint64 m_attachmentId = 0;
};

// The order is fixed: the token comes from the running server, the upload needs the token, and the
// id and URL come from the upload's answer.
void RemoteImageTest::initTestCase()
{
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    m_store->insert(TokenStorage::tokenKey, m_server.issueToken(sato));
    // A member cannot be captured by value, so the lambda gets a local copy of the pointer. It
    // then shares ownership of the map and does not depend on this object.
    const auto store = m_store;
    m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
        tokenStorageProvider.overrideWith([store](Ref) {
            return std::make_shared<TokenStorage>(
                std::make_unique<testing::MemorySecureStore>(store));
        }),
    });

    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(red);
    // Lives until the function returns, past the await below, so the file is still on disk while
    // the upload reads it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("赤.png"));
    QVERIFY(picture.save(path));
    TokenStorage tokens(std::make_unique<testing::MemorySecureStore>(m_store));
    ApiClient api(DeploymentSettings::fromBuild().withOrigin(m_server.origin()), tokens);
    MobileApiService service(api);
    // Waits for the asynchronous post to finish, so the attachment exists on the server before its
    // id is read.
    const ChatMessage sent = testing::await(
        service.postMessage(QStringLiteral("acme"), 2, {path}, QString(), std::nullopt));
    QCOMPARE(sent.attachments().size(), 1);
    m_attachmentId = sent.attachments().first().id();
    m_url = service.attachmentUrl(QStringLiteral("acme"), m_attachmentId);

    tamiro::applyApplicationSettings();
    m_window = std::make_unique<QQuickWindow>();
    // The same size as the item in create(), which sits at the origin, so the points in the data
    // rows are window coordinates too.
    m_window->resize(100, 100);
    m_window->setColor(Qt::white);
    m_window->show();
    // A failure in initTestCase() keeps all the tests from running, so none of them grabs a window
    // that never came up.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Also runs after a failed row, so an item left behind by an early return does not cover the next
// row's picture.
void RemoteImageTest::cleanup()
{
    m_server.testMode().reset();
    m_server.testMode().clearRequests();
    // childItems() returns its list by value, so deleting a child, which takes it out of its
    // parent, does not disturb the loop.
    for (QQuickItem *child : m_window->contentItem()->childItems())
        delete child;
}

RemoteImage *RemoteImageTest::create(const QVariantMap &properties, bool withContainer,
                                     ProviderContainer *container)
{
    QQmlComponent component(&m_engine);
    // No file has to exist at this URL: the text is the source, and the URL is the base for
    // relative names and the place named in errors.
    component.setData("import QtQuick\nimport Tamiro\nRemoteImage { width: 100; height: 100 }\n",
                      QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/widgets/RemoteImageTest.qml")));
    // beginCreate() holds back completion until completeCreate(), which opens the gap in which the
    // container and properties are set.
    auto *image = qobject_cast<RemoteImage *>(component.beginCreate(m_engine.rootContext()));
    if (!image) {
        qWarning() << component.errors();
        return nullptr;
    }
    // Without withContainer the container argument is ignored; with it, null means the test's own
    // container.
    if (withContainer)
        image->setContainer(container ? container : m_container.get());
    // The map iterates in key order, so "source" is set before "sourceSize" whatever the caller
    // wrote. Setting both before completion is what lets the first fetch see them together.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        image->setProperty(qPrintable(it.key()), it.value());
    // This puts the item in the scene but gives it no QObject parent; it lives until the test or
    // cleanup() deletes it.
    image->setParentItem(m_window->contentItem());
    component.completeCreate();
    return image;
}

void RemoteImageTest::paintsTheAttachment_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<QPoint>("redAt");
    // A negative x means there is no point to check, as in rows where the picture fills the whole
    // item.
    QTest::addColumn<QPoint>("clearAt");
    QTest::addColumn<QSize>("sourceSize"); // decoded no larger than this; empty: its own size

    // 40 x 20 in 100 x 100: fitting draws 100 x 50 in the middle band, covering fills it all.
    QTest::newRow("fit") << int(RemoteImage::Fit) << 0.0 << QPoint(2, 27) << QPoint(50, 10)
                         << QSize();
    QTest::newRow("cover") << int(RemoteImage::Cover) << 0.0 << QPoint(50, 10) << QPoint(-1, -1)
                           << QSize();
    // A radius of 50 makes a circle around (50, 50). (50, 2) is 48 away and red; (3, 3) is about
    // 66 away and stays clear.
    QTest::newRow("cover, round") << int(RemoteImage::Cover) << 50.0 << QPoint(50, 2)
                                  << QPoint(3, 3) << QSize();
    // The picture spans y 25 to 75, so its top left corner is rounded around (10, 35). (1, 26) is
    // about 12.7 from there, outside the radius of 10. Were the item's own corners rounded
    // instead, that point would be red.
    QTest::newRow("fit, rounded corners follow the picture")
        << int(RemoteImage::Fit) << 10.0 << QPoint(50, 27) << QPoint(1, 26) << QSize();
    // Decoded smaller than it is: drawn in the same place, its natural size still told.
    QTest::newRow("fit, decoded at 8 x 8") << int(RemoteImage::Fit) << 0.0 << QPoint(2, 27)
                                           << QPoint(50, 10) << QSize(8, 8);
    QTest::newRow("cover, decoded at 8 x 8") << int(RemoteImage::Cover) << 0.0 << QPoint(50, 10)
                                             << QPoint(-1, -1) << QSize(8, 8);
    // A bound larger than the picture never scales it up.
    QTest::newRow("fit, bound above its size") << int(RemoteImage::Fit) << 0.0 << QPoint(2, 27)
                                               << QPoint(50, 10) << QSize(400, 400);
}

void RemoteImageTest::paintsTheAttachment()
{
    QFETCH(int, fillMode);
    QFETCH(qreal, radius);
    QFETCH(QPoint, redAt);
    QFETCH(QPoint, clearAt);
    QFETCH(QSize, sourceSize);

    RemoteImage *image = create({{"authorized", true},
                                 {"fillMode", fillMode},
                                 {"radius", radius},
                                 {"sourceSize", sourceSize},
                                 {"source", QUrl(m_url)}});
    QVERIFY(image);
    QTRY_COMPARE(image->status(), RemoteImage::Ready);
    // The natural size in every row, also where sourceSize is 8 x 8 or 400 x 400.
    QCOMPARE(image->imageSize(), QSize(40, 20));
    // The log was emptied after the previous row, so an entry here shows that this item fetched
    // the picture itself.
    const auto requests = m_server.testMode().requestsTo(attachmentPath(), "GET");
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.last().header("Authorization"),
             "Bearer " + m_store->value(TokenStorage::tokenKey).toUtf8());

    QImage shown;
    // Ready can come before a frame shows the picture, so the grab is repeated until the point is
    // red. The comma expression keeps the last grab, and the clear point is checked on that same
    // frame.
    QTRY_VERIFY((shown = m_window->grabWindow(), isRed(shown.pixelColor(redAt))));
    if (clearAt.x() >= 0)
        QVERIFY2(!isRed(shown.pixelColor(clearAt)), qPrintable(shown.pixelColor(clearAt).name()));
}

void RemoteImageTest::statesWithoutAPicture_data()
{
    QTest::addColumn<QString>("source"); // "" for the uploaded picture
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QString>("token"); // what the store holds: "user", "none"
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<int>("status");

    QTest::newRow("no source") << "-" << true << "user" << true << int(RemoteImage::Null);
    QTest::newRow("unknown attachment") << "/api/mobile/acme/attachments/99999999" << true << "user"
                                        << true << int(RemoteImage::Error);
    // The store has a token but the item is not told to use it, so the result is an error and not
    // a wait.
    QTest::newRow("attachment without the token")
        << "" << false << "user" << true << int(RemoteImage::Error);
    QTest::newRow("no stored token waits")
        << "" << true << "none" << true << int(RemoteImage::WaitingForToken);
    QTest::newRow("no container waits")
        << "" << true << "user" << false << int(RemoteImage::WaitingForToken);
    QTest::newRow("not a picture")
        << "/api/mobile/auth/me" << true << "user" << true << int(RemoteImage::Error);
}

void RemoteImageTest::statesWithoutAPicture()
{
    QFETCH(QString, source);
    QFETCH(bool, authorized);
    QFETCH(QString, token);
    QFETCH(bool, withContainer);
    QFETCH(int, status);

    // "-" gives an empty URL, "" keeps the uploaded picture, and a path such as
    // /api/mobile/auth/me is resolved against the server's origin.
    QUrl url(m_url);
    if (source == u"-")
        url = QUrl();
    else if (!source.isEmpty())
        url = m_server.origin().resolved(QUrl(source));
    // A signed-out user's container: its store holds no token.
    auto empty = std::make_shared<QHash<QString, QString>>();
    ProviderContainer signedOut(std::vector<Override>{
        tokenStorageProvider.overrideWith([empty](Ref) {
            return std::make_shared<TokenStorage>(
                std::make_unique<testing::MemorySecureStore>(empty));
        }),
    });

    RemoteImage *image = create({{"authorized", authorized}, {"source", url}}, withContainer,
                                token == u"none" ? &signedOut : m_container.get());
    QVERIFY(image);
    // An error comes only once the request has ended, so it is polled for before the fixed wait.
    if (status == RemoteImage::Error)
        QTRY_COMPARE(int(image->status()), status);
    // Waiting lasts: give the token read and any request time to end.
    QTest::qWait(200);
    // Checked after the wait, so a state that was right for a moment and then moved on fails.
    QCOMPARE(int(image->status()), status);
    QVERIFY(image->imageSize().isEmpty());
    // The waiting rows all use the uploaded picture, so an empty log for its path shows that no
    // request was sent, not merely that an answer is pending.
    if (status == RemoteImage::WaitingForToken)
        QVERIFY(m_server.testMode().requestsTo(attachmentPath()).isEmpty());
    // Deleted here and not left to cleanup(), because signedOut ends with this function and the
    // item may have been given it.
    delete image;
}

void RemoteImageTest::dyingItemAbortsItsFetch()
{
    m_server.testMode().delayPath(attachmentPath(), std::chrono::milliseconds(300));
    RemoteImage *dying = create({{"authorized", true}, {"source", QUrl(m_url)}});
    QVERIFY(dying);
    QTRY_COMPARE(dying->status(), RemoteImage::Loading);
    // Once the server has logged the request the fetch is surely out; with the answer held back
    // for 300 ms, the item is deleted in the middle of it.
    QTRY_COMPARE(m_server.testMode().requestsTo(attachmentPath()).size(), 1);
    // The spy outlives the item, so its count includes any status change signalled during
    // destruction.
    QSignalSpy statuses(dying, &RemoteImage::statusChanged);
    delete dying;
    QCOMPARE(statuses.size(), 0);

    // A second picture of the same delayed file arrives after the first answer would have.
    RemoteImage *next = create({{"authorized", true}, {"source", QUrl(m_url)}});
    QVERIFY(next);
    // While this waits, the event loop runs past the time of the first answer, so a handler still
    // bound to the deleted item would show itself here.
    QTRY_COMPARE(next->status(), RemoteImage::Ready);
}

TAMIRO_TEST_MAIN_GUI(RemoteImageTest)
#include "tst_remote_image.moc"
