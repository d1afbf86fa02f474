#include "desk/deskmove.h"

#include <QWidget>

#include <utility>

DeskMove::DeskMove(QWidget &window, std::function<bool(QWindow *)> startSystemMove,
                   int settleMs, std::function<void()> onSettled)
    : m_window(window), m_startSystemMove(std::move(startSystemMove)),
      m_onSettled(std::move(onSettled))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    QObject::connect(&m_settle, &QTimer::timeout, &m_settle, [this] { OnSettle(); });
}

void DeskMove::Start(QPoint screenPos)
{
    m_offset = screenPos - m_window.pos();
    if (m_startSystemMove(m_window.windowHandle())) {
        m_windowManager = true;
        m_released = false;
    } else {
        m_manual = true;
    }
}

void DeskMove::Pressed()
{
    if (m_windowManager)
        End();
}

bool DeskMove::Follow(QPoint screenPos, bool leftButtonHeld)
{
    if (!m_manual || !leftButtonHeld)
        return false;
    m_window.move(screenPos - m_offset);
    return true;
}

bool DeskMove::Released()
{
    if (m_manual) {
        End();
        return true;
    }
    if (m_windowManager) {
        // Depending on the window manager the release comes at once or when its move ends,
        // and the window's last move may still follow it. (A click whose release beat the
        // move's start can leave openbox following the pointer until the next click; that
        // move comes after the end and is not saved.)
        m_released = true;
        m_settle.start();
        return true;
    }
    return false;
}

void DeskMove::WindowMoved()
{
    if (m_windowManager)
        m_settle.start();
}

void DeskMove::Drop()
{
    m_settle.stop();
    m_windowManager = false;
    m_manual = false;
}

void DeskMove::OnSettle()
{
    if (!m_windowManager)
        return;
    if (m_released) {
        End();
        return;
    }
    // The button is still held: the user paused. What the move reached so far is kept, and the
    // move goes on.
    m_onSettled();
}

void DeskMove::End()
{
    Drop();
    m_onSettled();
}
