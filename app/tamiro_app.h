#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

class QQmlEngine;


namespace tamiro {

class ProviderContainer;

// The running application inside the host's window: the start-up sequence, the one shared
// state container, the QML engine and the root item `TamiroApp` (TamiroApp.qml).
class TamiroApplication : public QObject {
    Q_OBJECT
public:
    TamiroApplication(QStringList arguments, QQuickWindow *window);
    ~TamiroApplication() override;

    // Runs the start-up sequence and shows the root. False when the root cannot be built.
    bool start();

    QQuickWindow *window() const { return m_window; }
    QQmlEngine *engine() const { return m_engine.get(); }
    QQuickItem *root() const { return m_root; }
    ProviderContainer *container() const { return m_container.get(); }

    // The running instance, if any.
    static TamiroApplication *instance();

private:
    QStringList m_arguments; // owned copies of the host's arguments; not used
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_root;
};

// Application-wide settings every window of ours needs (fonts, Controls style). Tests that
// load our QML call it too.
void applyApplicationSettings();

} // namespace tamiro
