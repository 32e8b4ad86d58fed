#include "widgets/cursor_blink_timeout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace tamiro {

void CursorBlinkTimeout::install()
{
    static CursorBlinkTimeout *instance = nullptr;
    if (instance || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
        QGuiApplication::styleHints()->cursorFlashTime() <= 0)
        return;
    instance = new CursorBlinkTimeout(defaultTimeout, qApp);
}

CursorBlinkTimeout::CursorBlinkTimeout(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeout);
    connect(&m_timer, &QTimer::timeout, this, &CursorBlinkTimeout::stop);
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    if (m_stopped)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CursorBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        wake();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::wake()
{
    // One event reaches the filter once per object it passes through; restarting a running
    // single-shot timer is all that repeats.
    m_timer.start();
    if (!m_stopped)
        return;
    m_stopped = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

void CursorBlinkTimeout::stop()
{
    m_stopped = true;
    // A flash time of 0 shows the cursor steadily; the text items follow the change at once.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

} // namespace tamiro
