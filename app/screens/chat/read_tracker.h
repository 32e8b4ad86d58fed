#pragma once

#include "services/folded_run.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace tamiro {

class ProviderContainer;
class TimelineModel;

// What the conversation knows about reading: it marks the room read up to the newest loaded
// message (and has the room and DM lists count their unread again), and polls who has read
// how far. The receipts go to the timeline, which turns them into read counts. Failures are
// silent: the next new message marks read again and the previous receipts remain.
class ReadTracker : public QObject {
    Q_OBJECT

public:
    ReadTracker(ProviderContainer *container, qint64 roomId, TimelineModel *timeline,
                std::chrono::milliseconds pollInterval, QObject *parent = nullptr);

    // Polls the receipts from now on, until destroyed.
    void startPolling();
    bool isPolling() const { return m_pollTimer.isActive(); }

    // Marks read up to the largest loaded message id; nothing for an empty timeline.
    // One at a time: asked again while one runs (a burst of new messages), it runs once more
    // after it, with the largest id then loaded.
    QCoro::Task<> markRead();
    // Replaces the timeline's receipts with the service's. One at a time, as markRead().
    QCoro::Task<> loadReceipts();

private:
    QCoro::Task<> markReadOnce();
    QCoro::Task<> loadReceiptsOnce();

    FoldedRun m_markRead;
    FoldedRun m_loadReceipts;
    QPointer<ProviderContainer> m_container;
    qint64 m_roomId;
    QPointer<TimelineModel> m_timeline;
    QTimer m_pollTimer;
};

} // namespace tamiro
