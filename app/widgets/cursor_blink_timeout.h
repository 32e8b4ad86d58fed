#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace tamiro {

// The text cursor blinks for a while after the last key press, click or focus change, then
// stays lit, as desktops do: a focused composer left alone would otherwise redraw the whole
// window twice a second for as long as the client runs. Watches the application's input; the
// first key press or click makes it blink again.
class CursorBlinkTimeout : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    // Starts the one instance of the application (later calls do nothing). Nothing when the
    // platform does not blink the cursor at all.
    static void install();

    explicit CursorBlinkTimeout(std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~CursorBlinkTimeout() override;

    bool isBlinking() const { return !m_stopped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void stop();

    QTimer m_timer;
    int m_flashTime = 0; // the platform's, restored on input
    bool m_stopped = false;
};

} // namespace tamiro
