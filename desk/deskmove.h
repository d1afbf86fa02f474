#pragma once

#include <QPoint>
#include <QTimer>

#include <functional>

class QWidget;

// A move of the desk window by its drag handle, from the press to its end. The move is handed
// to the window manager (startMove, with the press point) only once the pointer moves with the
// button held: a window manager asked to move a window whose button is already up (a quick
// click, a touchpad tap) can leave it following the pointer until the next click. A press and
// release without a move between them ends at once, where the window stands.
// Where the window manager takes the move, its end is not told reliably: the button's release
// comes at once or only when the move ends, and the window's last move may follow it. So the
// move counts as ended once the release has come and the window has stood still for a while;
// while the button is held, a pause saves what the move reached so far and the move goes on.
// Where no window manager takes it, the window follows the mouse itself until the release.
//
// The owner saves the window's place whenever onSettled is called: at the end, and at each
// pause of a move the window manager runs.
class DeskMove
{
public:
    DeskMove(QWidget &window, std::function<bool(QWidget *, QPoint)> startMove, int settleMs,
             std::function<void()> onSettled);

    // The press on the drag handle at screenPos: the move waits for the pointer to move.
    void Start(QPoint screenPos);
    // A new press: the button of an earlier move went up, whatever the window manager reported.
    void Pressed();
    // A mouse move; true when it belonged to the move (the window followed it, or the window
    // manager took the move over from there).
    bool Follow(QPoint screenPos, bool leftButtonHeld);
    // The left button's release; true when it belonged to the move.
    bool Released();
    // The window stands somewhere else than the owner last put it.
    void WindowMoved();
    // Ends the move without saving (the program ends).
    void Drop();

    // Started and not yet ended.
    bool IsMoving() const { return m_pressed || m_windowManager || m_manual; }
    // A move the window follows itself.
    bool IsManual() const { return m_manual; }
    // A move the window manager runs.
    bool IsRunByWindowManager() const { return m_windowManager; }

private:
    void OnSettle();
    void End();

    QWidget &m_window;
    std::function<bool(QWidget *, QPoint)> m_startMove;
    std::function<void()> m_onSettled;
    QTimer m_settle;            // the end of a window-manager move: no move for a moment
    bool m_pressed = false;     // pressed on the handle, the pointer not moved yet
    bool m_manual = false;      // a move we follow ourselves
    bool m_windowManager = false; // a move the window manager runs
    bool m_released = false;    // ... whose button release has arrived
    QPoint m_press;             // the press point on the screen
    QPoint m_offset;            // ... from the window's origin
};
