// Feeds arbitrary uploads through the devserver's multipart reader: the first line is the
// Content-Type header, the rest the body. The reader may refuse (nullopt); anything else (a
// crash, a sanitizer report, a hang, a part that claims more bytes than the body has) is a
// finding.

#include "multipart.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);
    const auto parts = tamiro::devserver::parseMultipart(contentType, body);
    if (!parts)
        return 0;
    qsizetype total = 0;
    for (const tamiro::devserver::FormPart &part : *parts)
        total += part.data.size();
    if (total > body.size())
        std::abort();
    return 0;
}
