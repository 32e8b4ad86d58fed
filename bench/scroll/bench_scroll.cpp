// Scrolling a long history. The conversation of demo room 2 (markdown, code, tables, quotes,
// images, reactions, polls) against an in-process devserver, its timeline filled to 5,000
// messages with copies of the room's own records (fresh ids, distinct bodies, the same real
// attachments), scrolled from the newest to the oldest at a steady 3,000 px/s. Every frame's
// time (from one frame swapped to the next) is recorded; prints p50, p99 and the share over
// 16.7 ms, beside the same scroll over the same model with a naive delegate (one Text with
// Qt's own Markdown per message) in the same process: in the same conversation screen (its
// list's delegate swapped), and in a bare list with nothing around it. The render thread's
// part of each frame (rendering started to frame swapped: the rasteriser's work under a
// software GL) is printed beside it, and the GUI thread's (the animation step to the end of
// the sync: making rows, laying out text), which tells drawing cost from the cost of the rows.
//
// The time between frames (from a frame swapped to the next animation step) is printed too:
// the render loop's pacing, and any work the GUI thread does between frames, such as rows
// made ahead of time. With TAMIRO_BENCH_FRAMES=1 each late frame is listed with its parts.
//
// Each list is scrolled twice: by scroll events with a pixel delta at the list's centre (a
// touchpad or a smooth-scrolling wheel, with the pointer over the list), and by setting its
// position each frame (a scroll bar drag), where Qt's list views make no rows ahead of time
// on the side the list moves towards.
//
// Usage: bench_scroll [messages] [px/s] [rounds]   (default 5000 messages, 3000 px/s, 1 round)
// With several rounds the three lists are scrolled in turn in each round, and each list's
// figures are taken over the frames of all its rounds: a steadier comparison on a busy or
// small machine, where one run of the same build varies a good deal from the next.
// Run under Xvfb with the default scene graph backend: xvfb-run -a bench_scroll

#include "bench_session.h"
#include "qml_test_support.h"
#include "signed_in_container.h"
#include "task_wait.h"

#include "dev_server.h"
#include "platform/process_heap.h"
#include "platform/window/frame_incubation_controller.h"
#include "providers/app_scope.h"
#include "screens/chat/chat_screen_state.h"
#include "services/api_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QQmlComponent>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

constexpr QSize windowSize(1000, 800);

struct Figures {
    int frames = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double latePercent = 0;
    double seconds = 0;
    // The render thread's share of a frame: from rendering started (after the sync with the
    // GUI thread) to the frame swapped, which is where a software rasteriser does its work.
    double renderP50 = 0;
    double renderP99 = 0;
    // The GUI thread's share: from the animation step (where the list is moved) to the end of
    // the sync with the render thread, which takes in making rows and laying out their text.
    double guiP50 = 0;
    double guiP99 = 0;
    // Between frames: from a frame swapped to the next animation step.
    double waitP50 = 0;
    double waitP99 = 0;
};

// The value at quantile q of sorted `times`.
double quantile(const QList<double> &times, double q)
{
    return times.isEmpty()
               ? 0
               : times.at(std::min<qsizetype>(times.size() - 1, qsizetype(q * times.size())));
}

// Room 2's messages as the service sends them (the newest page), oldest first.
QJsonArray demoRecords(ProviderContainer &container)
{
    const ApiResponse page = await(container.read(apiClientProvider)
                                       ->get(QStringLiteral("/api/mobile/acme/rooms/2/messages"),
                                             {{QStringLiteral("limit"), 50}}));
    return page.object().value(QStringLiteral("messages")).toArray();
}

// `count` copies of the records with ids below `below`, oldest first; each body made distinct
// so no rendering is shared between rows.
QList<ChatMessage> copiesOf(const QJsonArray &records, int count, qint64 below)
{
    QList<ChatMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject record = records.at(i % records.size()).toObject();
        record.insert(QStringLiteral("id"), below - count + i);
        const QJsonValue body = record.value(QStringLiteral("body"));
        if (body.isString())
            record.insert(QStringLiteral("body"),
                          body.toString() + QStringLiteral(" (#%1)").arg(i));
        messages.append(ChatMessage::fromJson(record));
    }
    return messages;
}

// How the list is moved each frame.
enum class Drive {
    // Scroll events with a pixel delta, as a touchpad or a smooth-scrolling wheel sends them:
    // the list follows them as a drag, knows its speed, and makes the rows it is moving
    // towards ahead of time.
    Touchpad,
    // Its position set directly, as a scroll bar being dragged or a jump sets it: the list
    // has no speed, and Qt's list views make rows ahead of time only below the view then.
    Position,
};

// Each frame's moments, nanoseconds on one clock (-1 when not seen): the animation step, the
// end of the sync with the render thread, rendering started, the frame swapped.
struct FrameParts {
    qint64 guiStart = -1;
    qint64 syncEnd = -1;
    qint64 renderStart = -1;
    qint64 swap = -1;
};

// Scrolls `list` in `window` towards its oldest end at `speed` px/s, from wherever it is,
// until it gets there; returns each frame's moments.
QList<FrameParts> scrollThrough(QQuickWindow &window, QQuickItem *list, double speed, Drive drive)
{
    QMutex mutex;
    QList<FrameParts> parts;
    FrameParts current;
    // The step of the next frame can come before this one is swapped: held until its sync.
    qint64 guiStart = -1;
    QElapsedTimer clock;
    clock.start();
    const auto synchronized = QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &window,
        [&] {
            QMutexLocker lock(&mutex);
            current.guiStart = guiStart;
            current.syncEnd = clock.nsecsElapsed();
            guiStart = -1;
        },
        Qt::DirectConnection);
    const auto rendering = QObject::connect(
        &window, &QQuickWindow::beforeRendering, &window,
        [&] {
            QMutexLocker lock(&mutex);
            current.renderStart = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const auto swapped = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            QMutexLocker lock(&mutex);
            current.swap = clock.nsecsElapsed();
            parts.append(current);
            current = FrameParts();
        },
        Qt::DirectConnection);

    const double startY = list->property("contentY").toDouble();
    const QPointF inside = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    const auto scrollEvent = [&](Qt::ScrollPhase phase, int dy) {
        QWheelEvent event(inside, window.mapToGlobal(inside), QPoint(0, dy), QPoint(0, dy * 3),
                          Qt::NoButton, Qt::NoModifier, phase, false,
                          Qt::MouseEventSynthesizedBySystem);
        QCoreApplication::sendEvent(&window, &event);
    };
    if (drive == Drive::Touchpad)
        scrollEvent(Qt::ScrollBegin, 0);
    // Where the touchpad's fingers have brought the list so far, in whole pixels.
    double sent = 0;
    double worstLag = 0;
    bool done = false;
    // Each frame moves the list to where the steady speed has brought it by now.
    const auto step = QObject::connect(&window, &QQuickWindow::afterAnimating, list, [&] {
        if (done)
            return;
        {
            QMutexLocker lock(&mutex);
            guiStart = clock.nsecsElapsed();
        }
        const double top =
            list->property("originY").toDouble() - list->property("topMargin").toDouble();
        const double y = startY - speed * clock.nsecsElapsed() / 1e9;
        if (drive == Drive::Position) {
            list->setProperty("contentY", std::max(y, top));
        } else {
            worstLag = std::max(worstLag, list->property("contentY").toDouble() - (startY - sent));
            const int dy = int(startY - y - sent);
            sent += dy;
            if (dy > 0)
                scrollEvent(Qt::ScrollUpdate, dy);
        }
        if (y <= top || list->property("contentY").toDouble() <= top) {
            if (drive == Drive::Touchpad)
                scrollEvent(Qt::ScrollEnd, 0);
            done = true;
            return;
        }
        // The next frame comes even when this one moved nothing (a list held at its bound
        // while its estimated top is still above): the steady time keeps going.
        window.update();
    });
    window.update();
    if (!QTest::qWaitFor([&] { return done; }, 30 * 60 * 1000))
        std::printf("  (the list did not reach its oldest row in 30 minutes)\n");
    if (drive == Drive::Touchpad && worstLag > 1)
        std::printf("  (the list fell %.0f px behind the scroll events at worst)\n", worstLag);
    QTest::qWait(100);
    QObject::disconnect(step);
    QObject::disconnect(swapped);
    QObject::disconnect(rendering);
    QObject::disconnect(synchronized);

    QMutexLocker lock(&mutex);
    return parts;
}

// The figures of one or more runs of the same scroll, their frames pooled. Frame times
// (swap to swap, within a run), and each frame's parts: the GUI thread's (step to end of
// sync), the render thread's (rendering started to swap) and the wait before the step
// (previous swap to step: the render loop's pacing, and the GUI thread's work between frames
// such as rows made ahead of time, replies, timers).
Figures figuresOf(const QList<QList<FrameParts>> &runs)
{
    QList<double> times;
    QList<double> renders;
    QList<double> guiParts;
    QList<double> waits;
    double seconds = 0;
    const bool listLate = qEnvironmentVariableIsSet("TAMIRO_BENCH_FRAMES");
    const auto ms = [](qint64 from, qint64 to) {
        return from >= 0 && to >= 0 ? (to - from) / 1e6 : -1.0;
    };
    const auto keep = [](QList<double> &into, double value) {
        if (value >= 0)
            into.append(value);
    };
    for (const QList<FrameParts> &parts : runs) {
        if (parts.isEmpty())
            continue;
        seconds += (parts.last().swap - parts.first().swap) / 1e9;
        for (int i = 0; i < parts.size(); ++i) {
            const FrameParts &p = parts.at(i);
            const double gui = ms(p.guiStart, p.syncEnd);
            const double render = ms(p.renderStart, p.swap);
            keep(guiParts, gui);
            keep(renders, render);
            if (i == 0)
                continue;
            const double total = ms(parts.at(i - 1).swap, p.swap);
            const double wait = ms(parts.at(i - 1).swap, p.guiStart);
            times.append(total);
            keep(waits, wait);
            if (listLate && total > 16.7)
                std::printf("  late frame %5.1f ms: wait %5.1f, GUI %5.1f, render %5.1f\n", total,
                            wait, gui, render);
        }
    }
    std::sort(renders.begin(), renders.end());
    std::sort(guiParts.begin(), guiParts.end());
    std::sort(waits.begin(), waits.end());
    Figures f;
    if (times.isEmpty())
        return f;
    f.frames = times.size();
    f.seconds = seconds;
    f.latePercent = 100.0 *
                    std::count_if(times.begin(), times.end(), [](double t) { return t > 16.7; }) /
                    times.size();
    std::sort(times.begin(), times.end());
    f.p50 = quantile(times, 0.50);
    f.p99 = quantile(times, 0.99);
    f.max = times.last();
    f.renderP50 = quantile(renders, 0.50);
    f.renderP99 = quantile(renders, 0.99);
    f.guiP50 = quantile(guiParts, 0.50);
    f.guiP99 = quantile(guiParts, 0.99);
    f.waitP50 = quantile(waits, 0.50);
    f.waitP99 = quantile(waits, 0.99);
    return f;
}

void print(const char *name, const Figures &f)
{
    std::printf("  %-34s frames %6d in %6.1f s   p50 %6.2f ms   p99 %6.2f ms   max %7.2f ms"
                "   over 16.7 ms %5.2f %%   render p50 %5.2f ms, p99 %5.2f ms"
                "   GUI p50 %5.2f ms, p99 %5.2f ms   between p50 %5.2f ms, p99 %5.2f ms\n",
                name, f.frames, f.seconds, f.p50, f.p99, f.max, f.latePercent, f.renderP50,
                f.renderP99, f.guiP50, f.guiP99, f.waitP50, f.waitP99);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    keepLargeBlocksOutOfHeap(); // as the application does at its start
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const double speed = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 3000.0;
    const int rounds = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 1;
    bench::printOnlyWarnings();

    devserver::DevServer server;
    bench::startDemoServer(server);
    auto container = signedInContainer(server);
    AppScope::setContainer(container.get());

    auto chatView = loadView(QStringLiteral("screens/chat/ChatScreen.qml"),
                             {{QStringLiteral("roomId"), 2}}, windowSize);
    if (!chatView)
        qFatal("the conversation did not load");
    auto *state = chatView->rootObject()->property("viewModel").value<ChatScreenState *>();
    if (!QTest::qWaitFor([&] { return !state->loading() && !state->empty(); }, 20000))
        qFatal("the first page did not arrive");
    TimelineModel *timeline = state->timeline();
    const QJsonArray records = demoRecords(*container);
    timeline->prependOlder(copiesOf(records, std::max(0, total - timeline->rowCount()),
                                    timeline->oldestId().value_or(1)));
    // Nothing older at the service: the bench scrolls what is loaded.
    QTest::qWait(500);

    // The naive delegate: one Text with Qt's own Markdown per message.
    QQmlComponent naiveDelegate(chatView->engine());
    naiveDelegate.setData(R"(import QtQuick
Text {
    required property var message
    width: ListView.view.width
    padding: 8
    text: message && message.body ? message.body : ""
    textFormat: Text.MarkdownText
    wrapMode: Text.Wrap
    font.pixelSize: 14
})",
                          QUrl());
    if (naiveDelegate.isError())
        qFatal("naive delegate: %s", qPrintable(naiveDelegate.errorString()));

    // The naive delegate in a bare list of its own (no header, composer or scroll bar), as
    // earlier runs of this bench compared against.
    QQuickWindow bareView;
    bareView.resize(windowSize);
    QQmlComponent bare(chatView->engine());
    bare.setData(R"(import QtQuick
Rectangle {
    property var timeline
    property Component rowDelegate
    color: "white"
    ListView {
        objectName: "timeline"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        topMargin: 8
        bottomMargin: 8
        verticalLayoutDirection: ListView.BottomToTop
        cacheBuffer: 400
        model: parent.timeline
        delegate: parent.rowDelegate
    }
})",
                 QUrl());
    auto *bareRoot = qobject_cast<QQuickItem *>(bare.createWithInitialProperties(
        {{QStringLiteral("timeline"), QVariant::fromValue<QObject *>(timeline)},
         {QStringLiteral("rowDelegate"), QVariant::fromValue<QObject *>(&naiveDelegate)}}));
    if (!bareRoot)
        qFatal("bare list: %s", qPrintable(bare.errorString()));
    bareRoot->setParentItem(bareView.contentItem());
    bareRoot->setSize(QSizeF(windowSize));

    std::printf("scrolling %d messages newest to oldest at %.0f px/s, window %dx%d, "
                "platform %s, scene graph %s\n",
                timeline->rowCount(), speed, windowSize.width(), windowSize.height(),
                qPrintable(QGuiApplication::platformName()),
                chatView->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                    ? "software"
                    : "hardware (RHI)");
    std::fflush(stdout);

    // Both ways of scrolling, each from the newest row; the runs of every round.
    struct Runs {
        QList<QList<FrameParts>> touchpad;
        QList<QList<FrameParts>> position;
    };
    // Rows made ahead of time are paced by the frames of the window being scrolled, as in the
    // application. TAMIRO_BENCH_INCUBATION=qt paces them by Qt's own controller of the window
    // instead, =none builds them at once (both for comparison).
    const QByteArray incubation = qgetenv("TAMIRO_BENCH_INCUBATION");
    std::unique_ptr<FrameIncubationController> paced;
    const auto paceBy = [&](QQuickWindow &window) {
        QQmlEngine *engine = chatView->engine();
        if (incubation == "qt") {
            engine->setIncubationController(window.incubationController());
        } else if (incubation == "none") {
            engine->setIncubationController(nullptr);
        } else {
            engine->setIncubationController(nullptr);
            paced = std::make_unique<FrameIncubationController>(&window);
            engine->setIncubationController(paced.get());
        }
    };
    const auto scrollBothWays = [&](QQuickWindow &window, QQuickItem *list, Runs &runs) {
        paceBy(window);
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTest::qWait(300);
        runs.touchpad.append(scrollThrough(window, list, speed, Drive::Touchpad));
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTest::qWait(300);
        runs.position.append(scrollThrough(window, list, speed, Drive::Position));
    };

    // Each round scrolls the three lists in turn, so that a slow spell of the machine falls
    // on all of them alike.
    Runs bareRuns;
    Runs bubbleRuns;
    Runs naiveRuns;
    QQuickItem *bareList = findItem(bareRoot, QStringLiteral("timeline"));
    QQuickItem *chatList = findItem(chatView->rootObject(), QStringLiteral("timeline"));
    const QVariant bubbleDelegate = chatList->property("delegate");
    for (int round = 0; round < rounds; ++round) {
        chatView->hide();
        bareView.show();
        if (!QTest::qWaitForWindowExposed(&bareView))
            qFatal("the bare list's window was not shown");
        scrollBothWays(bareView, bareList, bareRuns);
        bareView.hide();

        // The conversation screen as it is, then with the naive delegate in its list: the
        // same header, composer, scroll bar and list, only the rows differ.
        chatView->show();
        if (!QTest::qWaitForWindowExposed(chatView.get()))
            qFatal("the conversation's window was not shown");
        scrollBothWays(*chatView, chatList, bubbleRuns);
        chatList->setProperty("delegate", QVariant::fromValue<QQmlComponent *>(&naiveDelegate));
        scrollBothWays(*chatView, chatList, naiveRuns);
        chatList->setProperty("delegate", bubbleDelegate);
    }

    const char *bubbleName = "conversation (MessageBubble)";
    const char *naiveName = "naive delegate, same screen";
    const char *bareName = "naive delegate, bare list";
    if (rounds > 1)
        std::printf(" %d rounds, each list's frames pooled:\n", rounds);
    std::printf(" scrolled as a touchpad or smooth wheel does (scroll events with a pixel "
                "delta):\n");
    print(bubbleName, figuresOf(bubbleRuns.touchpad));
    print(naiveName, figuresOf(naiveRuns.touchpad));
    print(bareName, figuresOf(bareRuns.touchpad));
    std::printf(" the position set each frame (as a scroll bar drag does; no rows made ahead "
                "above the view):\n");
    print(bubbleName, figuresOf(bubbleRuns.position));
    print(naiveName, figuresOf(naiveRuns.position));
    print(bareName, figuresOf(bareRuns.position));
    std::printf("  (goal: p99 under 16.7 ms, under 1 %% over 16.7 ms, no worse than the naive "
                "delegate)\n");
    delete bareRoot;
    chatView->engine()->setIncubationController(nullptr);
    paced.reset();
    chatView.reset();
    AppScope::setContainer(nullptr);
    return 0;
}
