#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace tamiro {

// Diagnostic log: one line per event, "[Tag] message", on the debug output. There are no
// levels. Never put a token, code, verifier or other secret into a line.
void logLine(const QString &tag, const QString &message);

// "[Tag] message" followed by the error in its text form: "[Tag] message: <error>".
void logError(const QString &tag, const QString &message, const QString &errorText);
void logError(const QString &tag, const QString &message, const std::exception &error);

// The text form of any caught exception (what() for std::exception; ApiError and friends
// override what() with their text form).
QString errorText(const std::exception &error);

// Test seam: while alive, every line is also recorded here (lines still reach the debug
// output). Nested captures each see every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return m_lines; }
    // Lines that start with "[tag]".
    QStringList linesWithTag(const QString &tag) const;
    bool contains(const QString &line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    friend void logLine(const QString &, const QString &);
    QStringList m_lines;
};

} // namespace tamiro
