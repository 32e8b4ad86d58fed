// The shared widgets and the window behaviour: avatar, snackbar, caption strip, tray, and how
// objects made ahead of time are paced by the window's frames.

#include "qml_test_support.h"
#include "test_main.h"

#include "platform/window/frame_incubation_controller.h"
#include "platform/window/window_controller.h"
#include "platform/window/windows_tray.h"
#include "widgets/avatar_style.h"

#include <QMenu>
#include <QQmlIncubator>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QSystemTrayIcon>

using namespace tamiro;
using namespace tamiro::test;

// Checks sizing rules by direct calls, QML widgets through a live view, the tray through a plain
// window, and QML building through an incubator. Qt Test runs the private slots one after another,
// and a slot with a matching _data slot runs once per row of that table. The tests keep no state
// in the class: they make their own view or window and drop it on return, so they do not rely on
// one another's order. Results that depend on timers, window state or drawn frames are polled with
// QTRY macros, while direct effects are compared at once.
class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a table with its test by name alone, so renaming one without the other leaves
    // the test without its rows.
    void avatarLabel_data();
    void avatarLabel();
    void avatarStatusDot_data();
    void avatarStatusDot();
    void avatarShows();

    void snackbarShowsANotice_data();
    void snackbarShowsANotice();
    void snackbarStaysInsideItsParent();

    void captionButtonsFollowMaximized();
    void captionCloseHoverIsRed();

    void closeHidesToTrayAndMenuShowsAgain();
    void exitEndsWithZeroAndRemovesIcon();
    void withoutTrayCloseReallyCloses();

    void aheadOfTimeBuildsFinishWithoutFrames();
    void aheadOfTimeBuildsSpreadOverFrames();
};

void WidgetsTest::avatarLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fixedLabel");
    QTest::addColumn<QString>("expected");
    // The expected sizes are fractions of the diameter: 16.8 / 40 is 0.42 for a letter taken from
    // the name, 22 / 40 is 0.55 for a fixed label.
    QTest::addColumn<qreal>("pixelSize"); // for a 40-pixel avatar

    QTest::newRow("initial") << "山田 太郎"
                             << ""
                             << "山" << 16.8;
    QTest::newRow("empty name") << ""
                                << ""
                                << "?" << 16.8;
    QTest::newRow("fixed label wins") << "山田"
                                      << "#"
                                      << "#" << 22.0;
    // A character outside the basic plane is one code point, two UTF-16 units.
    QTest::newRow("surrogate pair")
        << QString::fromUtf8("😀abc") << "" << QString::fromUtf8("😀") << 16.8;
}

void WidgetsTest::avatarLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, fixedLabel);
    QFETCH(QString, expected);
    QFETCH(qreal, pixelSize);
    QCOMPARE(AvatarStyle::labelText(name, fixedLabel), expected);
    // The second argument says whether a fixed label is in use, and it alone separates the two
    // sizes here, as the diameter stays at 40.
    QCOMPARE(AvatarStyle::labelPixelSize(40, !fixedLabel.isEmpty()), pixelSize);
}

// The rows fit a dot of 0.32 times the diameter, held between 9 and 14. 36 gives 11.52 unchanged,
// 20 gives 6.4 and is raised to 9, 64 gives 20.48 and is cut to 14. The ring has just two widths
// in these rows, 1.5 up to 24 and 2 from 36.
void WidgetsTest::avatarStatusDot_data()
{
    QTest::addColumn<qreal>("diameter");
    QTest::addColumn<qreal>("dot");
    QTest::addColumn<qreal>("ring");
    QTest::newRow("small clamps up") << 20.0 << 9.0 << 1.5;
    QTest::newRow("24 has the thin ring") << 24.0 << 9.0 << 1.5;
    QTest::newRow("36") << 36.0 << 11.52 << 2.0;
    QTest::newRow("large clamps down") << 64.0 << 14.0 << 2.0;
}

void WidgetsTest::avatarStatusDot()
{
    QFETCH(qreal, diameter);
    QFETCH(qreal, dot);
    QFETCH(qreal, ring);
    QCOMPARE(AvatarStyle::statusDotSize(diameter), dot);
    QCOMPARE(AvatarStyle::statusRingWidth(diameter), ring);
}

// Walks one avatar through away, online and neither. The same dot item is kept throughout, so this
// also shows that its colour and visibility follow property changes after loading.
void WidgetsTest::avatarShows()
{
    auto view =
        loadView(QStringLiteral("widgets/UserAvatar.qml"),
                 {{"name", QStringLiteral("佐藤")}, {"diameter", 48}, {"away", true}}, {48, 48});
    QVERIFY(view);
    QQuickItem *dot = findItem(view->rootObject(), QStringLiteral("statusDot"));
    QVERIFY(isShown(dot));
    QCOMPARE(dot->property("color").value<QColor>(), QColor("#FBBF24"));
    // Away is cleared before online is set, so the two are not true together and the test does not
    // settle which of them would win.
    view->rootObject()->setProperty("away", false);
    view->rootObject()->setProperty("online", true);
    QCOMPARE(dot->property("color").value<QColor>(), QColor("#22C55E"));
    view->rootObject()->setProperty("online", false);
    QVERIFY(!dot->isVisible());
    QCOMPARE(view->rootObject()->property("shownLabel").toString(), QStringLiteral("佐"));
}

namespace {

// A Snackbar at the bottom of a 600 x 400 item, the way a screen holds one.
std::unique_ptr<QQuickView> snackbarView()
{
    tamiro::applyApplicationSettings();
    auto view = std::make_unique<QQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(600, 400);
    QQmlComponent component(view->engine());
    // The made-up file name puts the inline source in the widgets folder, and QML looks for the
    // unqualified Snackbar type beside the document. With an empty URL the name would not resolve
    // that way.
    component.setData("import QtQuick\n"
                      "Item { anchors.fill: parent; Snackbar { objectName: \"snackbar\" } }",
                      QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/widgets/SnackbarTest.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // Two parents are needed: the QObject parent makes the view own the root, and the visual
    // parent puts it in the scene and gives anchors.fill something to fill.
    root->setParent(view.get());
    root->setParentItem(view->contentItem());
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// Calls the QML function by name. Its arguments travel as QVariant, the type Qt gives untyped QML
// parameters; passing a plain QString or int would not match the signature. Returns false if no
// such method is found.
bool show(QQuickItem *snackbar, const QString &text, int durationMs)
{
    return QMetaObject::invokeMethod(snackbar, "show", Q_ARG(QVariant, text),
                                     Q_ARG(QVariant, durationMs));
}

} // namespace

void WidgetsTest::snackbarShowsANotice_data()
{
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("shownFor");
    QTest::newRow("0 is the default") << 0 << 4000;
    QTest::newRow("named") << 2000 << 2000;
    QTest::newRow("negative is the default") << -5 << 4000;
}

void WidgetsTest::snackbarShowsANotice()
{
    QFETCH(int, durationMs);
    QFETCH(int, shownFor);
    auto view = snackbarView();
    QVERIFY(view);
    QQuickItem *bar = findItem(view->contentItem(), QStringLiteral("snackbar"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QVERIFY(show(bar, QStringLiteral("送信に失敗: <b>接続できません</b>"), durationMs));
    QVERIFY(isShown(bar));
    // Reading the duration property checks the chosen time without waiting for it: 0 and -5 both
    // end up as 4000, 2000 stays.
    QCOMPARE(bar->property("duration").toInt(), shownFor);
    // Error texts come from elsewhere: shown as they are, never as markup.
    QQuickItem *label = findItem(bar, QStringLiteral("snackbarText"));
    QCOMPARE(textOf(label), QStringLiteral("送信に失敗: <b>接続できません</b>"));
    QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));

    // A new notice replaces the shown one, and goes once its time is up.
    QVERIFY(show(bar, QStringLiteral("並び順の保存に失敗しました"), 50));
    // Compared before the event loop runs again, so the 50 ms notice cannot have expired yet.
    QCOMPARE(textOf(label), QStringLiteral("並び順の保存に失敗しました"));
    QTRY_VERIFY(!bar->isVisible());
}

void WidgetsTest::snackbarStaysInsideItsParent()
{
    auto view = snackbarView();
    QVERIFY(view);
    QQuickItem *bar = findItem(view->contentItem(), QStringLiteral("snackbar"));
    // The 300 repeated characters contain no spaces, so the text has to break between characters.
    // Duration 0 selects the 4000 ms default, which keeps the bar up while it is measured.
    QVERIFY(show(bar, QStringLiteral("保存失敗: ") + QString(300, QChar(0x3042)), 0));
    // Bottom centre, 24 pixels up, at most 560 wide, the long text wrapped inside.
    QTRY_COMPARE(bar->parentItem()->width(), 600.0);
    // Scene coordinates are compared because the bar's own position is relative to its parent. In
    // the 600 x 400 view the centre is 600 / 2 = 300 and the bottom edge 400 - 24 = 376.
    const QRectF shown = bar->mapRectToScene(bar->boundingRect());
    QCOMPARE(shown.center().x(), 300.0);
    QCOMPARE(shown.bottom(), 376.0);
    QCOMPARE(shown.width(), 560.0);
    QQuickItem *label = findItem(bar, QStringLiteral("snackbarText"));
    QVERIFY(label->property("lineCount").toInt() > 1);
    QVERIFY(label->height() < bar->height());
    saveScreenshot(*view, QStringLiteral("snackbar_long"));

    // A narrow parent keeps 16 pixels clear on each side.
    view->resize(300, 400);
    // The width is the parent's less 32, up to 560: a parent of 600 leaves 568 and is capped, one
    // of 300 leaves 268.
    QTRY_COMPARE(bar->width(), 268.0);
}

void WidgetsTest::captionButtonsFollowMaximized()
{
    auto view = loadView(QStringLiteral("widgets/WindowsCaptionBar.qml"), {}, {900, 600});
    QVERIFY(view);
    QQuickItem *maximize = findItem(view->rootObject(), QStringLiteral("maximizeButton"));
    QVERIFY(maximize);
    QCOMPARE(maximize->property("toolTipText").toString(), QStringLiteral("最大化"));
    QCOMPARE(findItem(view->rootObject(), QStringLiteral("minimizeButton"))
                 ->property("toolTipText")
                 .toString(),
             QStringLiteral("最小化"));
    QCOMPARE(findItem(view->rootObject(), QStringLiteral("closeButton"))
                 ->property("toolTipText")
                 .toString(),
             QStringLiteral("閉じる"));
    QCOMPARE(maximize->width(), 46.0);
    QCOMPARE(maximize->height(), 28.0);

    // Double click on the strip maximises; restoring by any means flips the tooltip back.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(200, 14));
    // The window system may apply the new state later, so the tooltip is polled for up to five
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(maximize->property("toolTipText").toString(),
                              QStringLiteral("元 の サイズ に 戻す"), 5000);
    QCOMPARE(maximize->property("glyphSize").toReal(), 14.0);
    // Restores through the window itself, not the button, which proves that the tooltip follows
    // the window state and not the last click.
    view->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(maximize->property("toolTipText").toString(),
                              QStringLiteral("最大化"), 5000);
}

void WidgetsTest::captionCloseHoverIsRed()
{
    auto view = loadView(QStringLiteral("widgets/WindowsCaptionBar.qml"), {}, {900, 600});
    QVERIFY(view);
    QQuickItem *close = findItem(view->rootObject(), QStringLiteral("closeButton"));
    QQuickItem *minimize = findItem(view->rootObject(), QStringLiteral("minimizeButton"));
    QQuickItem *closeBackground = findItem(close, QStringLiteral("background"));
    QQuickItem *minimizeBackground = findItem(minimize, QStringLiteral("background"));
    QCOMPARE(closeBackground->property("color").value<QColor>().alpha(), 0);

    // Hover follows the pointer's moves across the window.
    QTest::mouseMove(view.get(), QPoint(100, 300));
    // (23, 14) is the middle of a 46 x 28 button, mapped to the scene because mouse events take
    // window coordinates.
    const QPointF closeCenter = close->mapToScene(QPointF(23, 14));
    QTest::mouseMove(view.get(), closeCenter.toPoint() - QPoint(2, 0));
    QTest::mouseMove(view.get(), closeCenter.toPoint());
    QTRY_COMPARE(closeBackground->property("color").value<QColor>(), QColor("#E81123"));
    QCOMPARE(close->property("glyphColor").value<QColor>(), QColor(Qt::white));

    const QPointF minimizeCenter = minimize->mapToScene(QPointF(23, 14));
    QTest::mouseMove(view.get(), minimizeCenter.toPoint());
    QTRY_VERIFY(minimizeBackground->property("color").value<QColor>().alpha() > 0);
    const QColor tint = minimizeBackground->property("color").value<QColor>();
    // QRgb keeps alpha in its top byte, so the mask leaves only red, green and blue. Opacity is
    // checked separately with a tolerance, since an 8-bit alpha cannot hold 0.08 exactly: 20 / 255
    // is about 0.078.
    QCOMPARE(tint.rgb() & 0xFFFFFF, 0u); // black
    QVERIFY(qAbs(tint.alphaF() - 0.08) < 0.01);
    QCOMPARE(closeBackground->property("color").value<QColor>().alpha(), 0);
    saveScreenshot(*view, QStringLiteral("caption_hover"));
}

void WidgetsTest::closeHidesToTrayAndMenuShowsAgain()
{
    // Declared before the tray so that it is destroyed after it; the tray works on this window.
    QWindow window;
    window.resize(400, 300);
    window.show();
    // The two callbacks replace the desktop and the process: a tray is reported whatever the
    // machine has, and an exit is recorded as a failure. QFAIL returns from the lambda only, so
    // the test body would carry on.
    WindowsTray tray({.trayAvailable = [] { return true; },
                      .exitApplication = [](int) { QFAIL("must not exit"); }});
    tray.ensureInitialized(&window);
    QVERIFY(tray.isClosePrevented());
    QVERIFY(tray.trayIcon());
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("タミロ"));
    const QList<QAction *> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("タミロ を 開く"));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2)->text(), QStringLiteral("終了"));

    // A close request (caption button, Alt+F4, taskbar) hides instead of closing.
    QVERIFY(!window.close());
    // QWindow::close returns false when the close event was refused, so the hidden window still
    // exists and can be shown again.
    QVERIFY(!window.isVisible());
    QVERIFY(tray.trayIcon()->isVisible());

    actions.at(0)->trigger();
    QVERIFY(window.isVisible());

    // A left click on the icon also brings it back.
    window.close();
    QVERIFY(!window.isVisible());
    // Emitting the signal stands in for a real click, so the test needs no pointer over the
    // desktop's tray area.
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(window.isVisible());

    // Initialising again changes nothing.
    tray.ensureInitialized(&window);
    QCOMPARE(tray.menu()->actions().size(), 3);
}

void WidgetsTest::exitEndsWithZeroAndRemovesIcon()
{
    QWindow window;
    window.show();
    // An optional tells an exit with code 0 from no exit at all, which a plain int starting at 0
    // could not.
    std::optional<int> exitCode;
    WindowsTray tray({.trayAvailable = [] { return true; },
                      .exitApplication = [&exitCode](int code) { exitCode = code; }});
    tray.ensureInitialized(&window);
    // Index 2 is the exit entry, after the open entry and the separator.
    tray.menu()->actions().at(2)->trigger();
    QCOMPARE(exitCode, std::optional<int>(0));
    QVERIFY(tray.isExiting());
    QVERIFY(!tray.trayIcon()->isVisible());
    // While exiting, closing really closes.
    QVERIFY(window.close());
}

void WidgetsTest::withoutTrayCloseReallyCloses()
{
    QWindow window;
    window.show();
    // The exit callback can stay empty because nothing in this test asks to exit.
    WindowsTray tray({.trayAvailable = [] { return false; }, .exitApplication = {}});
    tray.ensureInitialized(&window);
    QVERIFY(!tray.isClosePrevented());
    QVERIFY(!tray.trayIcon());
    QVERIFY(window.close());
}

namespace {

// Twenty items that take about 2 ms each to finish: 40 ms of building in all.
QByteArray slowToBuild()
{
    QByteArray qml = "import QtQuick\nItem {\n";
    for (int i = 0; i < 20; ++i)
        qml += "    Item { Component.onCompleted: { const end = Date.now() + 2; "
               "while (Date.now() < end) {} } }\n";
    return qml + "}\n";
}

} // namespace

void WidgetsTest::aheadOfTimeBuildsFinishWithoutFrames()
{
    // A hidden window (the tray) draws nothing: what was asked for is still built.
    QQuickView view;
    // Installed before anything is created, since an asynchronous incubator relies on its engine's
    // controller to advance it; an engine with none builds synchronously.
    FrameIncubationController::install(*view.engine(), view);
    QQmlComponent component(view.engine());
    component.setData(slowToBuild(), QUrl());
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    component.create(incubator);
    QVERIFY2(incubator.isLoading(), "built at once, inside the caller");
    QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 5000);
    // Once an incubator is ready, the finished object belongs to the caller, so the test deletes
    // it.
    delete incubator.object();
}

void WidgetsTest::aheadOfTimeBuildsSpreadOverFrames()
{
    // A window drawing frame after frame with no animation running, as a list being scrolled
    // by a touchpad: the building is shared out between the frames, not done in one stretch.
    QQuickView view;
    FrameIncubationController::install(*view.engine(), view);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int frames = 0;
    // Forms a loop that feeds itself: a swapped frame asks for the next one. frameSwapped can come
    // from the render thread, and the queued connection moves the handler to the GUI thread, so
    // the counter and update() are used only there.
    connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            ++frames;
            view.update();
        },
        Qt::QueuedConnection);
    view.update();
    // Waits until the loop is really running, so that a slow first frame does not distort the
    // count below.
    QTRY_VERIFY(frames > 2);

    QQmlComponent component(view.engine());
    component.setData(slowToBuild(), QUrl());
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    // Taken just before the build starts, so only frames drawn during it count. From 5 to 8 gives
    // 3 and passes; from 5 to 7 gives 2 and fails, with the number in the message.
    const int framesBefore = frames;
    component.create(incubator);
    QVERIFY(incubator.isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 5000);
    QVERIFY2(frames - framesBefore >= 3,
             qPrintable(QStringLiteral("built within %1 frames").arg(frames - framesBefore)));
    delete incubator.object();
}

// A Q_OBJECT class defined in a source file needs its moc output included there, after the class
// definition.
TAMIRO_TEST_MAIN_GUI(WidgetsTest)
#include "tst_widgets.moc"
