#include "desk/deskmove.h"

#include <QWidget>

#include <utility>

DeskMove::DeskMove(QWidget &window, std::function<bool(QWidget *, QPoint)> startMove,
                   int settleMs, std::function<void()> onSettled)
    : m_window(window), m_startMove(std::move(startMove)),
      m_onSettled(std::move(onSettled))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    QObject::connect(&m_settle, &QTimer::timeout, &m_settle, [this] { OnSettle(); });
}

void DeskMove::Start(QPoint screenPos)
{
    m_press = screenPos;
    m_offset = screenPos - m_window.pos();
    m_pressed = true;
}

void DeskMove::Pressed()
{
    if (m_windowManager || m_pressed)
        End();
}

bool DeskMove::Follow(QPoint screenPos, bool leftButtonHeld)
{
    if (!leftButtonHeld)
        return false;
    if (m_pressed) {
        m_pressed = false;
        // From the press point: the window catches up with the pointer's first steps as well.
        if (m_startMove(&m_window, m_press)) {
            m_windowManager = true;
            m_released = false;
            return true;
        }
        m_manual = true;
    }
    if (!m_manual)
        return false;
    m_window.move(screenPos - m_offset);
    return true;
}

bool DeskMove::Released()
{
    if (m_manual || m_pressed) {
        End();
        return true;
    }
    if (m_windowManager) {
        // Depending on the window manager the release comes at once or when its move ends,
        // and the window's last move may still follow it.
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
    m_pressed = false;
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
