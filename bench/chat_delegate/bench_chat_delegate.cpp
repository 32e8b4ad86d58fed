// (a) How long the delegate of a typical message takes to create and lay out: the bubble of
// each message of the 50-message fixture (bodies already rendered, as the timeline caches
// them), and the whole timeline row around it, against a plain Text with Qt's own Markdown
// import for the same bodies, in the same run. Prints p50 / p99 per message. Run offscreen: QT_QPA_PLATFORM=offscreen.

#include "chat_page_fixture.h"
#include "qml_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>

#include <algorithm>
#include <cstdio>

using namespace tamiro;
using namespace tamiro::test;

namespace {

constexpr int rounds = 20;
constexpr qreal rowWidth = 720;

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double mean = 0;
};

Figures figuresOf(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Figures f;
    const auto at = [&](double q) {
        return samples.at(std::min<qsizetype>(samples.size() - 1, qsizetype(q * samples.size())));
    };
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    double sum = 0;
    for (double s : samples)
        sum += s;
    f.mean = sum / samples.size();
    return f;
}

// Creates the component with the properties under `parent`, sets its width and reads its
// height, which lays its text out; the item is destroyed afterwards (outside the timing).
double timeOne(QQmlComponent &component, const QVariantMap &properties, QQuickItem *parent)
{
    QElapsedTimer timer;
    timer.start();
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        qFatal("%s: %s", qPrintable(component.url().toString()), qPrintable(component.errorString()));
    item->setParentItem(parent);
    item->setWidth(rowWidth);
    volatile qreal height = item->implicitHeight();
    (void)height;
    const double ms = timer.nsecsElapsed() / 1e6;
    delete object;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tamiro::applyApplicationSettings();

    TimelineModel model;
    model.setSelfUserId(7);
    model.setMembers(fixtureMembers());
    model.setAttachmentUrlBuilder([](qint64 id) {
        return QStringLiteral("http://127.0.0.1:9/api/mobile/t/acme/attachments/%1").arg(id);
    });
    const QList<ChatMessage> messages = fixtureMessages(QStringLiteral(TAMIRO_FIXTURE));
    model.setMessages(messages);

    QQuickView view;
    view.resize(800, 600);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/SystemMessageLine.qml")));
    view.show();
    QQmlEngine *engine = view.engine();
    QQuickItem *parent = view.contentItem();

    QQmlComponent bubble(engine,
                         QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/MessageBubble.qml")));
    // The whole row as the timeline makes it (unread divider, highlight, bubble), from the
    // model's roles.
    QQmlComponent timelineRow(engine,
                              QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/TimelineRow.qml")));
    // The body alone as the bubble holds it: the cached rich text in a selectable TextEdit.
    QQmlComponent richBody(engine);
    richBody.setData("import QtQuick\nTextEdit { property string body; text: body; "
                     "textFormat: TextEdit.RichText; wrapMode: TextEdit.Wrap; readOnly: true; "
                     "selectByMouse: true; font.pixelSize: 14 }",
                     QUrl());
    QQmlComponent markdown(engine);
    markdown.setData("import QtQuick\nText { property string body; text: body; "
                     "textFormat: Text.MarkdownText; wrapMode: Text.Wrap; font.pixelSize: 14 }",
                     QUrl());
    if (!bubble.isReady() || !markdown.isReady() || !richBody.isReady() || !timelineRow.isReady()) {
        std::fprintf(stderr, "%s%s%s\n", qPrintable(bubble.errorString()),
                     qPrintable(markdown.errorString()), qPrintable(timelineRow.errorString()));
        return 1;
    }

    // The roles the row takes (the model has more, for other views).
    const QSet<QString> rowProperties{
        "message", "messageId", "isOwn", "isSystem", "bodyHtml", "bodyPlain", "authorName",
        "avatarUrl", "stampText", "edited", "readCountText", "showUnreadDivider", "canDelete",
        "highlighted", "isPinned", "reactions", "attachments", "linkPreviews", "poll", "quote"};
    QList<QVariantMap> rowProps;
    QList<QVariantMap> bubbleProps;
    QList<QVariantMap> markdownProps;
    QList<QVariantMap> richProps;
    for (int row = 0; row < model.rowCount(); ++row) {
        QVariantMap roles{{QStringLiteral("index"), row}};
        const QHash<int, QByteArray> names = model.roleNames();
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            if (rowProperties.contains(QString::fromUtf8(it.value())))
                roles.insert(QString::fromUtf8(it.value()),
                             model.data(model.index(row, 0), it.key()));
        }
        roles.insert(QStringLiteral("avatarUrl"), QString());
        rowProps.append(roles);
        QVariantMap props = bubbleProperties(model, row);
        // Avatar pictures are network fetches, not delegate work: leave them out.
        props.insert(QStringLiteral("avatarUrl"), QString());
        richProps.append({{QStringLiteral("body"), props.value(QStringLiteral("bodyHtml"))}});
        bubbleProps.append(props);
        const ChatMessage m =
            model.data(model.index(row, 0), TimelineModel::MessageRole).value<ChatMessage>();
        markdownProps.append({{QStringLiteral("body"), m.body().value_or(QString())}});
    }

    // One warm-up round each (type compilation, font caches), then the measured rounds,
    // alternating so both see the same machine load.
    for (int i = 0; i < bubbleProps.size(); ++i) {
        timeOne(bubble, bubbleProps.at(i), parent);
        timeOne(timelineRow, rowProps.at(i), parent);
        timeOne(markdown, markdownProps.at(i), parent);
        timeOne(richBody, richProps.at(i), parent);
    }
    QList<double> bubbleTimes;
    QList<double> rowTimes;
    QList<double> markdownTimes;
    QList<double> richTimes;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < bubbleProps.size(); ++i) {
            bubbleTimes.append(timeOne(bubble, bubbleProps.at(i), parent));
            rowTimes.append(timeOne(timelineRow, rowProps.at(i), parent));
            markdownTimes.append(timeOne(markdown, markdownProps.at(i), parent));
            richTimes.append(timeOne(richBody, richProps.at(i), parent));
        }
        QCoreApplication::processEvents();
    }

    const Figures b = figuresOf(bubbleTimes);
    const Figures row = figuresOf(rowTimes);
    const Figures m = figuresOf(markdownTimes);
    const Figures r = figuresOf(richTimes);
    std::printf("chat delegate: create + lay out, %d messages x %d rounds, width %.0f\n",
                int(bubbleProps.size()), rounds, rowWidth);
    std::printf("  MessageBubble (cached rich text)  p50 %.3f ms  p99 %.3f ms  mean %.3f ms\n",
                b.p50, b.p99, b.mean);
    std::printf("  TimelineRow (the whole row)       p50 %.3f ms  p99 %.3f ms  mean %.3f ms\n",
                row.p50, row.p99, row.mean);
    std::printf("  body only: cached rich text      p50 %.3f ms  p99 %.3f ms  mean %.3f ms\n",
                r.p50, r.p99, r.mean);
    std::printf("  Text.MarkdownText (same bodies)   p50 %.3f ms  p99 %.3f ms  mean %.3f ms\n",
                m.p50, m.p99, m.mean);
    std::printf("  whole bubble vs Markdown text: p50 %.1fx  p99 %.1fx  (goal: bubble p99 <= 2 ms, >= 3x)\n",
                m.p50 / b.p50, m.p99 / b.p99);
    std::printf("  body vs Markdown text:         p50 %.1fx  p99 %.1fx\n", m.p50 / r.p50,
                m.p99 / r.p99);
    return 0;
}
