#pragma once

#include <QObject>
#include <QString>

namespace tamiro::realtime_detail {

// The one-shot outcome of a connection attempt, shared by every subscription that waits for
// the same attempt. Completed once: without an error when the socket id arrives, or with the
// attempt's error.
class ConnectSignal : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    QString error() const { return m_error; } // empty on success

    void complete(const QString &error = {})
    {
        if (m_done)
            return;
        m_done = true;
        m_error = error;
        emit finished();
    }

signals:
    void finished();

private:
    bool m_done = false;
    QString m_error;
};

} // namespace tamiro::realtime_detail
