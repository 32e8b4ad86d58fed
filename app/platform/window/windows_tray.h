#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace tamiro {

// The tray icon with its menu, and the window behaviour that goes with it: closing the main
// window (caption button, Alt+F4, taskbar) hides it to the tray; the menu's "終了" ends the run.
class WindowsTray : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Whether the desktop offers a tray. Without one, hiding on close would leave an
        // invisible process behind, so the window then closes normally.
        std::function<bool()> trayAvailable;
        // Ends the run; the host then tears everything down and exits with this code.
        std::function<void(int)> exitApplication;
        QString iconPath; // empty: the installed icon next to the executable
    };

    // The process-wide instance (created on first use).
    static WindowsTray &instance();

    explicit WindowsTray(Options options, QObject *parent = nullptr);
    ~WindowsTray() override;

    // Once per run: close prevention on `window`, then the tray icon, tooltip and menu.
    void ensureInitialized(QWindow *window);

    void showWindow();
    void onTrayMenuItemClick(const QString &key); // "show" or "exit"
    void onWindowClose();

    bool isInitialized() const { return m_initialized; }
    bool isExiting() const { return m_exiting; }
    bool isClosePrevented() const { return m_closePrevented; }
    QSystemTrayIcon *trayIcon() const { return m_tray.get(); }
    QMenu *menu() const { return m_menu.get(); }
    QWindow *window() const { return m_window; }

    static QString defaultIconPath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Options m_options;
    QPointer<QWindow> m_window;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    bool m_initialized = false;
    bool m_exiting = false;
    bool m_closePrevented = false;
};

} // namespace tamiro
