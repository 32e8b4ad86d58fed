/*
 * Loads a file for the preview with the outcome in one of two fields: the whole text, or a
 * Japanese message saying why there is none.
 */
#include "screens/attachment/text_preview.h"

#include <QFile>
#include <QStringDecoder>

namespace tamiro {

PreviewText loadPreviewText(const QString &path)
{
    const auto failed = [](const QString &reason) {
        return PreviewText{std::nullopt, QStringLiteral("読み込み 失敗: ") + reason};
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const qint64 size = file.size();
    // Checked before reading, so an oversized file is not pulled into memory. Exactly 1048576
    // bytes still passes; 1049600 bytes reports 1025 KB.
    if (size > kTextPreviewLimit)
        return PreviewText{std::nullopt,
                           QStringLiteral("ファイル が 大きすぎます ( %1 KB ) 。\n外部アプリで "
                                          "開いてください。")
                               .arg(size / 1024)};
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failed(QStringLiteral("UTF-8 として読めないバイトがあります"));
    return PreviewText{std::move(text), std::nullopt};
}

} // namespace tamiro
