#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// What the caption strip does to the frameless main window: drag, minimise, the maximise
// toggle and the close request. Tracks whether the window is maximised, however that happened.
class WindowController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)

public:
    explicit WindowController(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool maximized() const { return m_maximized; }

    Q_INVOKABLE void minimize();
    // Restores a maximised window, maximises any other.
    Q_INVOKABLE void toggleMaximized();
    // Asks the window to close; the tray turns that into hiding.
    Q_INVOKABLE void requestClose();
    // Hands the drag to the window manager (press on the strip).
    Q_INVOKABLE void startMove();

signals:
    void windowChanged();
    void maximizedChanged();

private:
    void refresh();

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_stateConnection;
    bool m_maximized = false;
};

} // namespace tamiro
