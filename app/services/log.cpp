/*
 * Formats log lines, writes them to Qt's debug output and copies them to each live LogCapture.
 * Both logError forms end in logLine, so captures see errors too.
 */
#include "log.h"

#include <QDebug>
#include <QList>

namespace tamiro {

namespace {
// A function-local static, so the list exists as soon as the first caller needs it.
QList<LogCapture *> &captures()
{
    static QList<LogCapture *> list;
    return list;
}
} // namespace

void logLine(const QString &tag, const QString &message)
{
    const QString line = QLatin1Char('[') + tag + QStringLiteral("] ") + message;
    qDebug().noquote() << line;
    for (LogCapture *capture : captures())
        capture->m_lines.append(line);
}

void logError(const QString &tag, const QString &message, const QString &error)
{
    logLine(tag, message + QStringLiteral(": ") + error);
}

void logError(const QString &tag, const QString &message, const std::exception &error)
{
    logError(tag, message, errorText(error));
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

LogCapture::LogCapture() { captures().append(this); }

LogCapture::~LogCapture() { captures().removeOne(this); }

QStringList LogCapture::linesWithTag(const QString &tag) const
{
    // The closing bracket is part of the prefix, so the tag "Auth" does not match
    // "[AuthBootstrap]".
    const QString prefix = QLatin1Char('[') + tag + QLatin1Char(']');
    QStringList out;
    for (const QString &line : m_lines)
        if (line.startsWith(prefix))
            out.append(line);
    return out;
}

} // namespace tamiro
