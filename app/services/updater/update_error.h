#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tamiro {

// Why an update stopped. what() is the text shown after "アップデート失敗: "; a cancelled
// download is reported with cancelled() and shows nothing.
class UpdateError : public std::exception {
public:
    explicit UpdateError(const QString &text, bool cancelled = false)
        : m_text(text.toUtf8())
        , m_cancelled(cancelled)
    {
    }

    const char *what() const noexcept override { return m_text.constData(); }
    QString text() const { return QString::fromUtf8(m_text); }
    bool cancelled() const { return m_cancelled; }

private:
    QByteArray m_text;
    bool m_cancelled;
};

} // namespace tamiro
