/*
 * Keeps the application reachable from the tray after its main window is closed.
 * ensureInitialized() puts an event filter on the window and builds the icon and menu; from then
 * on a close event ends in hide(), and a click on the icon or on the menu's first entry brings the
 * window back through showWindow(). The exit entry sets m_exiting, which makes the filter let
 * close events pass, and then calls exitApplication.
 */
#include "windows_tray.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tamiro {

namespace {

// Actions are told apart by this property, so their visible labels can change without touching the
// click handler.
const char kMenuKey[] = "tamiroMenuKey";

} // namespace

WindowsTray &WindowsTray::instance()
{
    // The application object must exist before the first call, because it becomes the parent and
    // deletes the tray with itself.
    static WindowsTray *tray = new WindowsTray(Options{}, qApp);
    return *tray;
}

WindowsTray::WindowsTray(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (!m_options.trayAvailable)
        m_options.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!m_options.exitApplication)
        m_options.exitApplication = [](int code) { QCoreApplication::exit(code); };
    if (m_options.iconPath.isEmpty())
        m_options.iconPath = defaultIconPath();
}

WindowsTray::~WindowsTray()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

QString WindowsTray::defaultIconPath()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("data/assets/icon/app_icon.ico"));
    if (QFile::exists(installed))
        return installed;
    return QStringLiteral(":/qt/qml/Tamiro/assets/icon/app_icon.ico");
}

void WindowsTray::ensureInitialized(QWindow *window)
{
    if (m_initialized)
        return;
    // Set before the checks below, so a call with a null window or without a tray also uses up the
    // one initialisation.
    m_initialized = true;
    if (!window)
        return;
    m_window = window;

    if (!m_options.trayAvailable())
        return;
    // Close requests come through here from now on instead of closing the window.
    window->installEventFilter(this);
    m_closePrevented = true;

    m_tray = std::make_unique<QSystemTrayIcon>(QIcon(m_options.iconPath));
    m_tray->setToolTip(QStringLiteral("タミロ"));
    m_menu = std::make_unique<QMenu>();
    QAction *show = m_menu->addAction(QStringLiteral("タミロ を 開く"));
    show->setProperty(kMenuKey, QStringLiteral("show"));
    m_menu->addSeparator();
    QAction *exit = m_menu->addAction(QStringLiteral("終了"));
    exit->setProperty(kMenuKey, QStringLiteral("exit"));
    connect(m_menu.get(), &QMenu::triggered, this, [this](QAction *action) {
        onTrayMenuItemClick(action->property(kMenuKey).toString());
    });
    // The tray icon does not take ownership of the menu. m_menu is declared before m_tray, so the
    // icon is destroyed first and never points at a deleted menu.
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    showWindow();
            });
    m_tray->show();
}

void WindowsTray::showWindow()
{
    if (!m_window)
        return;
    // Clears the minimised bit alone: a window that is minimised and maximised (1 | 2 = 3) comes
    // back as maximised (2).
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowsTray::onTrayMenuItemClick(const QString &key)
{
    if (key == QLatin1String("show")) {
        showWindow();
    } else if (key == QLatin1String("exit")) {
        // Has to be set before the exit starts, otherwise a close event during shutdown would be
        // ignored and only hide the window.
        m_exiting = true;
        if (m_tray)
            m_tray->hide();
        m_options.exitApplication(0);
    }
}

void WindowsTray::onWindowClose()
{
    if (m_exiting || !m_window)
        return;
    m_window->hide();
}

bool WindowsTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close && !m_exiting) {
        // Ignoring the event tells Qt that the close was refused; returning true keeps it from
        // reaching the window's own handler.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tamiro
