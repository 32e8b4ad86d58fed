#pragma once

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tamiro {

class Subscription;

// The do-not-disturb row of the settings page: whether the signed-in user is in do-not-disturb
// and until when, and the choice of a period, after which the user is loaded again so that
// every screen sees the new end time.
class DndTileState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool inDnd READ inDnd NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The periods of the choice sheet, in order, without "OFF にする": maps with label.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    explicit DndTileState(QObject *parent = nullptr);
    // Starts at once in `container`.
    DndTileState(ProviderContainer *container, QObject *parent = nullptr);
    ~DndTileState() override;

    // The clock "明日まで" and the end time are measured against (tests set a fixed one).
    void setClock(std::function<QDateTime()> now);

    bool inDnd() const;
    QString subtitle() const;
    bool busy() const { return m_busy; }
    QVariantList choices() const;

    // The minutes from `now` to the next 08:00 local time (today's when it is still ahead,
    // else tomorrow's), whole minutes only.
    static int minutesUntilMorning(const QDateTime &now);
    // The minutes a choice sends: index into choices(), or -1 for "OFF にする" (0 minutes).
    int minutesFor(int choice) const;

    // A period was chosen in the sheet (see minutesFor). Ignored while busy.
    Q_INVOKABLE void choose(int choice);

signals:
    void changed();

protected:
    void onStart() override;

private:
    QCoro::Task<> doChoose(int minutes);
    void readUser();

    std::function<QDateTime()> m_now;
    std::optional<QDateTime> m_until;
    bool m_busy = false;
    std::unique_ptr<Subscription> m_subscription;
};

} // namespace tamiro
