#pragma once

#include "screens/row_list_model.h"
#include "screens/screen_state.h"
#include "services/realtime/room_lease.h"

#include "providers/async_value.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace tamiro {

struct RealtimeEvent;

// The base of a room's side views (tasks, pinned messages, files): the room they show, one list
// from a cell, and the three states of its body: loading (a first load; a reload keeps the rows
// shown), an error text, or the rows (possibly none).
//
// Views whose list changes with the room's live events call followRoom(): they then hold a
// lease on the room's channel while they are open and hear its events in onRoomEvent().
class SideListState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(RowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY listStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listStateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY listStateChanged)

public:
    SideListState(QByteArrayList roles, ProviderContainer *container, QObject *parent);
    ~SideListState() override;

    qint64 roomId() const { return m_roomId; }
    // Only before start().
    void setRoomId(qint64 roomId);
    RowListModel *rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    // "エラー: " and the failure's text when the list could not be loaded; "" otherwise.
    QString errorText() const { return m_errorText; }
    bool empty() const { return !m_loading && m_errorText.isEmpty() && m_rows->rowCount() == 0; }

signals:
    void roomIdChanged();
    void listStateChanged();
    // A value of the list's cell was shown (loading, data or error).
    void listUpdated();

protected:
    // Shows one value of the list's cell; `toRows` turns its data into rows.
    template <typename T>
    void show(const AsyncValue<T> &value,
              const std::function<QList<QVariantMap>(const T &)> &toRows)
    {
        const bool loading = value.isLoading() && !value.hasValue();
        QString error;
        if (value.hasError())
            error = QStringLiteral("エラー: ") + value.errorText();
        if (value.hasValue() && !value.hasError())
            m_rows->setRows(toRows(*value.value()));
        setListState(loading, error);
        emit listUpdated();
    }

    // Holds a lease on the room's channel from now on and passes its events to onRoomEvent().
    void followRoom();
    virtual void onRoomEvent(const RealtimeEvent &event) { Q_UNUSED(event) }

private:
    void setListState(bool loading, const QString &errorText);

    qint64 m_roomId = 0;
    RowListModel *m_rows;
    bool m_loading = true;
    QString m_errorText;
    bool m_empty = false;
    RoomLease m_lease;
    QMetaObject::Connection m_events;
};

} // namespace tamiro
