// Prints how long reading the 50-message fixture page takes: decoding the bytes alone
// (QJsonDocument::fromJson), building the records from the decoded document
// (MessagePage::fromJson), and both together, as medians of many interleaved runs, and the
// ratio of the records' cost to the bare decode. Asserts nothing.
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
    if (MessagePage::fromJson(decoded).messages().size() != 50) {
        std::fprintf(stderr, "the fixture did not read as 50 messages\n");
        return 1;
    }

    std::vector<qint64> decode, records, total;
    decode.reserve(runs);
    records.reserve(runs);
    total.reserve(runs);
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

        if (!warmUp) {
            decode.push_back(decodeNs);
            records.push_back(recordsNs);
            total.push_back(totalNs);
        }
    }

    const double decodeUs = medianMicros(decode);
    const double recordsUs = medianMicros(records);
    const double totalUs = medianMicros(total);
    std::printf("fixture: %lld bytes, 50 messages, %d runs (medians)\n",
                static_cast<long long>(bytes.size()), runs);
    std::printf("QJsonDocument::fromJson alone:        %9.1f us\n", decodeUs);
    std::printf("MessagePage::fromJson (records only): %9.1f us\n", recordsUs);
    std::printf("bytes to MessagePage (both):          %9.1f us\n", totalUs);
    std::printf("records / bare decode:                %9.2fx\n", recordsUs / decodeUs);
    std::printf("bytes to records / bare decode:       %9.2fx (goal: at most 1.50x)\n",
                totalUs / decodeUs);
    return 0;
}
