#pragma once

#include "screens/screen_state.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tamiro {

// The dialog that adds a task to a room: the chosen due time (none at first), the busy flag
// while the service is asked, and the create itself. Made afresh for every opening, with the
// room and the list filter that was current when it opened; only that filter's list is loaded
// again after a create.
class TaskCreateDialogState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool hasDue READ hasDue NOTIFY dueChanged)
    Q_PROPERTY(QDateTime due READ dueValue NOTIFY dueChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY dueChanged)

public:
    explicit TaskCreateDialogState(QObject *parent = nullptr);
    TaskCreateDialogState(ProviderContainer *container, qint64 roomId, QString filter,
                          QObject *parent = nullptr);
    ~TaskCreateDialogState() override;

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    bool busy() const { return m_busy; }
    bool hasDue() const { return m_due.has_value(); }
    std::optional<QDateTime> due() const { return m_due; }
    // "期限なし", or the due time as "yyyy/MM/dd HH:mm".
    QString dueText() const;

    // The date and time pickers' choice; an invalid time is ignored.
    Q_INVOKABLE void setDue(const QDateTime &due);
    // The ✕ of the due row.
    Q_INVOKABLE void clearDue();
    // Creates the task: nothing for a title of only spaces or without a tenant; a body of only
    // spaces is not sent. On success `created` (the dialog closes); on failure a notice
    // "作成失敗: ..." and the dialog stays with its inputs.
    Q_INVOKABLE void submit(const QString &title, const QString &body);

signals:
    void roomIdChanged();
    void filterChanged();
    void busyChanged();
    void dueChanged();
    void created();
    // A submit's answer came (tests).
    void submitted(bool ok);

protected:
    void onStart() override {}

private:
    QCoro::Task<> doSubmit(QString title, std::optional<QString> body,
                           std::optional<QDateTime> due);
    QDateTime dueValue() const { return m_due.value_or(QDateTime()); }
    void setBusy(bool busy);

    qint64 m_roomId = 0;
    QString m_filter = QStringLiteral("open");
    std::optional<QDateTime> m_due;
    bool m_busy = false;
};

} // namespace tamiro
