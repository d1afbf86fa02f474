#include "alerts/popupboard.h"

#include "alerts/duerule.h"
#include "alerts/popupplacement.h"
#include "store/reminderstore.h"
#include "store/timevalue.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

PopupBoard::PopupBoard(ReminderStore &store, std::function<bool()> isFullView,
                       std::function<ScreenAreas()> screen)
    : m_store(store), m_isFullView(std::move(isFullView)),
      m_screen(std::move(screen)), m_clock(CurrentTime)
{
    // A panel that starts after the program (both autostarted at login) changes the work area
    // under popups already placed.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        m_workAreaWatch = QObject::connect(primary, &QScreen::availableGeometryChanged,
                                           [this] { PlacePopups(); });
}

PopupBoard::~PopupBoard()
{
    QObject::disconnect(m_workAreaWatch);
    CloseAll();
}

void PopupBoard::SetClock(std::function<TimeValue()> clock)
{
    m_clock = std::move(clock);
}

void PopupBoard::Open(const DueReminder &due)
{
    m_popups.push_back(std::make_unique<CShowInfodlg>(due, *this));
    // Visible from the start, out of sight until placed.
    m_popups.back()->show();
    emit m_signals.Opened(SummaryOf(*m_popups.back()));
}

void PopupBoard::CreateDuePopups(TimeValue now)
{
    CloseAll();
    for (const DueReminder &due : m_due.At(m_store.Plans().Snapshot(), now))
        Open(due);
    PlacePopups();
}

void PopupBoard::CheckDuePlans(TimeValue now)
{
    std::vector<OpenPopup> open;
    open.reserve(m_popups.size());
    for (const auto &popup : m_popups)
        open.push_back({popup->Plan(), popup->m_bShow, popup->DueOccurrence()});
    const DueCheck check = CheckDueAmong(m_due.At(m_store.Plans().Snapshot(), now), open);

    std::vector<std::unique_ptr<CShowInfodlg>> kept;
    std::vector<std::unique_ptr<CShowInfodlg>> closed;
    for (size_t i = 0; i < m_popups.size(); ++i) {
        const PopupVerdict &verdict = check.popups[i];
        if (verdict.action == PopupAction::Close) {
            emit m_signals.Answered(PopupKeyOf(*m_popups[i]));
            closed.push_back(std::move(m_popups[i]));
            continue;
        }
        if (verdict.action == PopupAction::Replace) {
            m_popups[i]->SetDue(verdict.due);
            emit m_signals.Changed(SummaryOf(*m_popups[i]));
        }
        kept.push_back(std::move(m_popups[i]));
    }
    m_popups = std::move(kept);
    // The closed ones go only now, with the list whole again.
    closed.clear();

    for (const DueReminder &due : check.opened)
        Open(due);
    // Where no announcement of a new frame reaches the popup, the tick finds it.
    if (check.placeAgain || Reframed())
        PlacePopups();
}

QMargins PopupBoard::FrameMarginsOf(const CShowInfodlg &popup)
{
    if (const auto known = popup.KnownFrameMargins()) {
        m_lastFrame = known;
        return *known;
    }
    return m_lastFrame.value_or(QMargins());
}

bool PopupBoard::Reframed()
{
    return std::any_of(m_popups.begin(), m_popups.end(), [this](const auto &popup) {
        const auto placed = popup->PlacedMargins();
        return placed && FrameMarginsOf(*popup) != *placed;
    });
}

void PopupBoard::PlaceIfReframed()
{
    if (Reframed())
        PlacePopups();
}

void PopupBoard::PlacePopups()
{
    const ScreenAreas areas = m_screen();
    std::vector<QMargins> frames;
    std::vector<PopupSlot> sizes;
    frames.reserve(m_popups.size());
    sizes.reserve(m_popups.size());
    for (const auto &popup : m_popups) {
        frames.push_back(FrameMarginsOf(*popup));
        const QSize outer = popup->size().grownBy(frames.back());
        sizes.push_back({popup->m_bShow, outer.width(), outer.height()});
    }
    const std::vector<PopupPosition> positions = PlacePopupRects(
        areas, TaskbarRect(areas), GetOsGeneration(), m_isFullView && m_isFullView(), sizes);

    for (size_t i = 0; i < m_popups.size(); ++i) {
        CShowInfodlg &popup = *m_popups[i];
        const PopupPosition &position = positions[i];
        // The window's own rectangle inside the frame the rule placed.
        const QRect client = position.rect.marginsRemoved(frames[i]);
        if (popup.windowState() & Qt::WindowMinimized) {
            // Withdrawn and mapped afresh rather than restored in place: a window manager
            // activates a window that it restores, and the popup must not take the keyboard.
            popup.hide();
            popup.setWindowState(popup.windowState() & ~Qt::WindowMinimized);
        }
        switch (position.place) {
        case PopupPlace::Hidden:
            popup.SetParked(false);
            popup.NotePlacedMargins(std::nullopt);
            popup.hide();
            break;
        case PopupPlace::Parked:
            // Out of sight above and left of the screen. Window managers keep a corner of a
            // window so moved on the screen, so the popup is also hidden; it still counts as
            // showing (the tray icon goes on blinking).
            popup.SetParked(true);
            popup.NotePlacedMargins(std::nullopt);
            popup.setGeometry(client);
            popup.hide();
            break;
        case PopupPlace::Placed:
            popup.SetParked(false);
            popup.NotePlacedMargins(frames[i]);
            popup.setGeometry(client);
            popup.ShowTexts();
            popup.setFocus();
            popup.show();
            break;
        }
    }
}

void PopupBoard::CloseAll()
{
    // Emptied first, so that nothing finds a popup being destroyed.
    std::vector<std::unique_ptr<CShowInfodlg>> closing;
    closing.swap(m_popups);
    for (const auto &popup : closing)
        emit m_signals.Answered(PopupKeyOf(*popup));
}

bool PopupBoard::HasShownPopup() const
{
    return std::any_of(m_popups.begin(), m_popups.end(), [](const auto &popup) {
        return popup->m_bShow == 1 && (popup->isVisible() || popup->IsParked());
    });
}

void PopupBoard::SnoozeChanged(CShowInfodlg &popup)
{
    PlacePopups();
    if (popup.m_bShow == 0)
        emit m_signals.Answered(PopupKeyOf(popup));
    else
        emit m_signals.SnoozeEnded(SummaryOf(popup));
}

void PopupBoard::StopRequested(const DueReminder &due)
{
    const PlanItem &plan = due.plan;
    m_store.RefreshPlans([&](PlanWriter &writer) {
        if (due.occurrence) {
            writer.StopOccurrence(plan.ID, due.occurrence->date);
            return;
        }
        if (writer.StopTwins(plan.Title, plan.ReminderText, FormatTime(plan.BeginDate),
                             FormatTime(plan.EndDate))
            == 0)
            writer.Stop(plan.ID);
    });
    emit m_signals.Answered(PopupKeyOf(due));
}

void PopupBoard::FrameChanged(CShowInfodlg &)
{
    PlaceIfReframed();
}

void PopupBoard::Minimised(CShowInfodlg &)
{
    PlacePopups();
}

bool PopupBoard::AnswerPopup(const QString &key, PopupAnswer answer)
{
    const auto it = std::find_if(m_popups.begin(), m_popups.end(), [&key](const auto &popup) {
        return popup->m_bShow == 1 && PopupKeyOf(*popup) == key;
    });
    if (it == m_popups.end())
        return false;
    if (answer == PopupAnswer::Snooze)
        (*it)->AnswerSnooze();
    else
        (*it)->AnswerStop();
    return true;
}

bool PopupBoard::Contains(const CShowInfodlg *popup) const
{
    return std::any_of(m_popups.begin(), m_popups.end(),
                       [popup](const auto &owned) { return owned.get() == popup; });
}
