// Prints per-message figures (p50 / p99 / max, microseconds) for the bodies of the
// 50-message fixture page:
//   render      mention expansion + highlight + cmark-gfm to rich text (no cache)
//   cached      the same through MessageBodyRenderer's cache (what redraws pay)
//   layout ours QTextDocument::setHtml of our rich text + layout at 600 px (what a
//               Text.RichText delegate pays on top)
//   layout qt   QTextDocument::setMarkdown of the raw body + layout at 600 px (the work
//               behind Text.MarkdownText)
// Asserts nothing.
//
//   bench_markdown [rounds]   (default 40; each round renders all 50 bodies)

#include "models/message_page.h"
#include "screens/chat/message_body_renderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tamiro;

namespace {

volatile qsizetype g_sink = 0;

struct Figures {
    double p50, p99, max;
};

Figures figures(std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    auto at = [&](double q) {
        return nanos[std::min(nanos.size() - 1, size_t(q * double(nanos.size())))] / 1000.0;
    };
    return {at(0.5), at(0.99), nanos.back() / 1000.0};
}

void print(const char *label, const Figures &f)
{
    std::printf("%-12s p50 %8.1f us   p99 %8.1f us   max %8.1f us\n", label, f.p50, f.p99, f.max);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;

    QFile file(QStringLiteral(TAMIRO_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", TAMIRO_FIXTURE);
        return 1;
    }
    const MessagePage page =
        MessagePage::fromJson(QJsonDocument::fromJson(file.readAll()).object());
    const QList<ChatMessage> messages = page.messages();

    // The room's members as the mention names: every author of the page.
    MentionNames names;
    for (const ChatMessage &m : messages) {
        if (m.user())
            names.insert(m.userId(), m.user()->name());
    }
    const qint64 ownId = messages.isEmpty() ? 0 : messages.first().userId();

    QElapsedTimer timer;
    auto measure = [&](const std::function<void(const ChatMessage &)> &work) {
        std::vector<qint64> nanos;
        nanos.reserve(size_t(rounds) * size_t(messages.size()));
        for (int r = 0; r < rounds; ++r) {
            for (const ChatMessage &m : messages) {
                timer.start();
                work(m);
                nanos.push_back(timer.nsecsElapsed());
            }
        }
        return figures(nanos);
    };

    // Warm up fonts, cmark's extension registry and the allocator.
    for (const ChatMessage &m : messages)
        g_sink +=
            MessageBodyRenderer::renderBody(m.body().value_or(QString()), names, ownId).size();

    std::printf("bench_markdown: %lld messages x %d rounds\n", qlonglong(messages.size()), rounds);
    print(
        "render", measure([&](const ChatMessage &m) {
            g_sink +=
                MessageBodyRenderer::renderBody(m.body().value_or(QString()), names, ownId).size();
        }));

    MessageBodyRenderer cache;
    for (const ChatMessage &m : messages)
        cache.render(m, names, ownId);
    print("cached",
          measure([&](const ChatMessage &m) { g_sink += cache.render(m, names, ownId).size(); }));

    QHash<qint64, QString> html;
    for (const ChatMessage &m : messages)
        html.insert(m.id(), cache.render(m, names, ownId));
    print("layout ours", measure([&](const ChatMessage &m) {
              QTextDocument document;
              document.setHtml(html.value(m.id()));
              document.setTextWidth(600);
              g_sink += qsizetype(document.size().height());
          }));
    print("layout qt", measure([&](const ChatMessage &m) {
              QTextDocument document;
              document.setMarkdown(m.body().value_or(QString()));
              document.setTextWidth(600);
              g_sink += qsizetype(document.size().height());
          }));
    return 0;
}
