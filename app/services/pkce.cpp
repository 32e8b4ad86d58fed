/*
 * Makes random URL-safe text and the SHA-256 challenge for a sign-in, and reads the authorization
 * code out of the callback URL. codeFromCallback fetches each parameter through formQueryValue and
 * relies on a null string meaning that the parameter is absent. No state is kept between calls.
 */
#include "services/pkce.h"

#include "services/api_error.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace tamiro::pkce {

QString randomUrlSafe(int length)
{
    QString out;
    out.reserve(length);
    // QRandomGenerator::system() is the OS's cryptographically secure source. Bytes from 198
    // up are thrown away so that each of the 66 characters is exactly equally likely.
    constexpr quint32 limit = 66 * 3;
    // Discarded bytes add nothing, so rounds repeat until enough are accepted; one round gives at
    // most 64 characters. Byte 197 maps to index 65, the last character, while 198 would begin a
    // fourth, incomplete pass over the alphabet.
    while (out.size() < length) {
        quint32 words[16];
        QRandomGenerator::system()->fillRange(words);
        for (quint32 word : words) {
            for (int shift = 0; shift < 32 && out.size() < length; shift += 8) {
                const quint32 byte = (word >> shift) & 0xff;
                if (byte < limit)
                    out.append(alphabet.at(int(byte % 66)));
            }
        }
    }
    return out;
}

QString s256Challenge(const QString &verifier)
{
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString formQueryValue(const QUrl &url, const QString &name)
{
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return {};
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString rawKey = eq < 0 ? pair : pair.left(eq);
        const auto decode = [](QString text) {
            // Plus signs must go first: after percent decoding, a literal plus sent as %2B would
            // become a space too.
            text.replace(QLatin1Char('+'), QLatin1Char(' '));
            return QUrl::fromPercentEncoding(text.toLatin1());
        };
        if (decode(rawKey) != name)
            continue;
        // Present without a value reads as the empty text, not as absent.
        return eq < 0 ? QStringLiteral("") : decode(pair.mid(eq + 1));
    }
    return {};
}

QString codeFromCallback(const QUrl &callback, const QString &expectedState)
{
    // Looked at before the state, so a refusal by the provider is reported as such even when the
    // state is missing.
    const QString error = formQueryValue(callback, QStringLiteral("error"));
    if (!error.isNull())
        throw AppException(QStringLiteral("認可エラー: ") + error);
    const QString state = formQueryValue(callback, QStringLiteral("state"));
    if (state.isNull() || state != expectedState)
        throw AppException(QStringLiteral("state が一致しません (CSRF の可能性)"));
    const QString code = formQueryValue(callback, QStringLiteral("code"));
    if (code.isEmpty())
        throw AppException(QStringLiteral("authorization code が取得できませんでした"));
    return code;
}

} // namespace tamiro::pkce
