#include "alerts/popupboard.h"

#include "alerts/duerule.h"
#include "alerts/popupplacement.h"
#include "store/planstore.h"

#include <algorithm>

PopupBoard::PopupBoard(Database &db, PlanBoard &host,
                       std::function<bool()> isFullView, std::function<ScreenAreas()> screen)
    : m_db(db), m_host(host), m_isFullView(std::move(isFullView)),
      m_screen(std::move(screen)), m_clock(CurrentTime)
{
}

PopupBoard::~PopupBoard()
{
    CloseAll();
}

void PopupBoard::SetClock(std::function<TimeValue()> clock)
{
    m_clock = std::move(clock);
}

void PopupBoard::Open(const PlanItem &plan)
{
    m_popups.push_back(std::make_unique<CShowInfodlg>(plan, *this));
    // Visible from the start, out of sight until placed.
    m_popups.back()->show();
}

void PopupBoard::CreateDuePopups(TimeValue now)
{
    CloseAll();
    for (const PlanItem &plan : m_host.Plans())
        if (PlanIsDue(plan, now))
            Open(plan);
    PlacePopups();
}

void PopupBoard::CheckDuePlans(TimeValue now)
{
    std::vector<OpenPopup> open;
    open.reserve(m_popups.size());
    for (const auto &popup : m_popups)
        open.push_back({popup->m_plan, popup->m_bShow});
    const DueCheck check = CheckDue(m_host.Plans(), now, open);

    std::vector<std::unique_ptr<CShowInfodlg>> kept;
    std::vector<std::unique_ptr<CShowInfodlg>> closed;
    for (size_t i = 0; i < m_popups.size(); ++i) {
        const PopupVerdict &verdict = check.popups[i];
        if (verdict.action == PopupAction::Close) {
            closed.push_back(std::move(m_popups[i]));
            continue;
        }
        if (verdict.action == PopupAction::Replace)
            m_popups[i]->m_plan = verdict.plan;
        kept.push_back(std::move(m_popups[i]));
    }
    m_popups = std::move(kept);
    // The closed ones go only now, with the list whole again.
    closed.clear();

    for (const PlanItem &plan : check.opened)
        Open(plan);
    // A window manager adds its frame only once a window is mapped, and then without moving
    // the window itself: the column is laid out again with the real outer sizes.
    const bool reframed = std::any_of(m_popups.begin(), m_popups.end(), [](const auto &popup) {
        return popup->isVisible() && popup->FrameChangedSincePlaced();
    });
    if (check.placeAgain || reframed)
        PlacePopups();
}

void PopupBoard::PlacePopups()
{
    const ScreenAreas areas = m_screen();
    std::vector<PopupSlot> sizes;
    sizes.reserve(m_popups.size());
    for (const auto &popup : m_popups) {
        const QSize size = popup->frameGeometry().size();
        sizes.push_back({popup->m_bShow, size.width(), size.height()});
    }
    const std::vector<PopupPosition> positions = PlacePopupRects(
        areas, TaskbarRect(areas), GetOsGeneration(), m_isFullView && m_isFullView(), sizes);

    for (size_t i = 0; i < m_popups.size(); ++i) {
        CShowInfodlg &popup = *m_popups[i];
        const PopupPosition &position = positions[i];
        switch (position.place) {
        case PopupPlace::Hidden:
            popup.SetParked(false);
            popup.NotePlacedSize(QSize());
            popup.hide();
            break;
        case PopupPlace::Parked:
            // Out of sight above and left of the screen. Window managers keep a corner of a
            // window so moved on the screen, so the popup is also hidden; it still counts as
            // showing (the tray icon goes on blinking).
            popup.SetParked(true);
            popup.NotePlacedSize(QSize());
            popup.move(position.rect.topLeft());
            popup.hide();
            break;
        case PopupPlace::Placed:
            popup.SetParked(false);
            popup.NotePlacedSize(position.rect.size());
            popup.move(position.rect.topLeft());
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
}

bool PopupBoard::HasShownPopup() const
{
    return std::any_of(m_popups.begin(), m_popups.end(), [](const auto &popup) {
        return popup->m_bShow == 1 && (popup->isVisible() || popup->IsParked());
    });
}

bool PopupBoard::Contains(const CShowInfodlg *popup) const
{
    return std::any_of(m_popups.begin(), m_popups.end(),
                       [popup](const auto &owned) { return owned.get() == popup; });
}
