// Prints how long reading the 50-message fixture page takes: decoding the bytes alone
// (QJsonDocument::fromJson), building the records from the decoded document
// (MessagePage::fromJson), both together, and the records read straight from the bytes
// (MessagePage::fromJsonBytes, what fetching a page does), as medians of many interleaved runs,
// and their ratios to the bare decode. Asserts nothing.
//
//   bench_models [runs]   (default 2001)

#include "models/message_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamiro;

namespace {

double medianMicros(std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    return nanos[nanos.size() / 2] / 1000.0;
}

// Keeps the optimiser from dropping work whose result is unused.
volatile qsizetype g_sink = 0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(11, atoi(argv[1])) : 2001;

    QFile file(QStringLiteral(TAMIRO_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", TAMIRO_FIXTURE);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const QJsonObject decoded = QJsonDocument::fromJson(bytes).object();
    if (MessagePage::fromJson(decoded).messages().size() != 50 ||
        MessagePage::fromJsonBytes(bytes) != MessagePage::fromJson(decoded)) {
        std::fprintf(stderr, "the fixture did not read as the same 50 messages both ways\n");
        return 1;
    }

    std::vector<qint64> decode, records, total, direct;
    decode.reserve(runs);
    records.reserve(runs);
    total.reserve(runs);
    direct.reserve(runs);
    QElapsedTimer timer;
    for (int i = 0; i < runs + runs / 10; ++i) {
        const bool warmUp = i < runs / 10;

        timer.start();
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const qint64 decodeNs = timer.nsecsElapsed();
        g_sink = g_sink + document.object().size();

        timer.start();
        const MessagePage fromDecoded = MessagePage::fromJson(decoded);
        const qint64 recordsNs = timer.nsecsElapsed();
        g_sink = g_sink + fromDecoded.messages().size();

        timer.start();
        const MessagePage page = MessagePage::fromJson(QJsonDocument::fromJson(bytes).object());
        const qint64 totalNs = timer.nsecsElapsed();
        g_sink = g_sink + page.messages().size();

        timer.start();
        const std::optional<MessagePage> read = MessagePage::fromJsonBytes(bytes);
        const qint64 directNs = timer.nsecsElapsed();
        g_sink = g_sink + read->messages().size();

        if (!warmUp) {
            decode.push_back(decodeNs);
            records.push_back(recordsNs);
            total.push_back(totalNs);
            direct.push_back(directNs);
        }
    }

    const double decodeUs = medianMicros(decode);
    const double recordsUs = medianMicros(records);
    const double totalUs = medianMicros(total);
    const double directUs = medianMicros(direct);
    std::printf("fixture: %lld bytes, 50 messages, %d runs (medians)\n",
                static_cast<long long>(bytes.size()), runs);
    std::printf("QJsonDocument::fromJson alone:        %9.1f us\n", decodeUs);
    std::printf("MessagePage::fromJson (records only): %9.1f us\n", recordsUs);
    std::printf("bytes to MessagePage (both):          %9.1f us\n", totalUs);
    std::printf("MessagePage::fromJsonBytes (direct):  %9.1f us\n", directUs);
    std::printf("records / bare decode:                %9.2fx\n", recordsUs / decodeUs);
    std::printf("decoded document to records / bare:   %9.2fx\n", totalUs / decodeUs);
    // What fetching a page does.
    std::printf("bytes to records / bare decode:       %9.2fx (goal: at most 1.30x)\n",
                directUs / decodeUs);
    return 0;
}
