#include "alerts/popupboard.h"

#include "alerts/duerule.h"
#include "alerts/popupplacement.h"
#include "alerts/snoozespan.h"
#include "platform/messages.h"
#include "platform/x11window.h"
#include "store/reminderstore.h"
#include "store/timevalue.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The window manager's frame around a top-level window, as far as it is known (as
// CShowInfodlg::KnownFrameMargins).
std::optional<QMargins> FrameMarginsOfWindow(const QWidget &window)
{
    if (const auto announced = AnnouncedFrameMargins(&window))
        return announced;
    if (!window.isVisible())
        return std::nullopt;
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.isNull())
        return std::nullopt;
    return margins;
}

} // namespace

PopupBoard::PopupBoard(ReminderStore &store, std::function<bool()> isFullView,
                       std::function<ScreenAreas()> screen)
    : m_store(store), m_isFullView(std::move(isFullView)),
      m_screen(std::move(screen)), m_clocks(ReadSystemClocks)
{
    m_summary = std::make_unique<CDueSummarydlg>(CDueSummarydlg::Handlers{
        [this](const QString &key, PopupAnswer answer, int minutes) {
            AnswerListed(key, answer, minutes);
        },
        [this](int minutes) { SnoozeAll(minutes); },
        [this] { Messages::RunCommand([this] { StopAll(); }); },
        [this] {
            if (m_summary->windowState() & Qt::WindowMinimized)
                PlacePopups();
            else
                PlaceIfReframed();
        },
    });
    // The popups of one check, or snoozes started together, come up within milliseconds.
    m_cameUp.setSingleShot(true);
    m_cameUp.setInterval(200);
    QObject::connect(&m_cameUp, &QTimer::timeout, &m_signals, [this] { emit m_signals.CameUp(); });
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

void PopupBoard::SetClocks(std::function<ClockReading()> clocks)
{
    m_clocks = std::move(clocks);
}

void PopupBoard::SetClock(std::function<TimeValue()> wall)
{
    m_clocks = [wall = std::move(wall)] { return ReadingAt(wall()); };
}

TimeValue PopupBoard::Now() const
{
    const qint64 ms = m_clocks().wallMs;
    return TimeValue(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

void PopupBoard::NoteCameUp()
{
    if (!m_cameUp.isActive())
        m_cameUp.start();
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
    if (!m_popups.empty())
        NoteCameUp();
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

    // A popup held back at the end of its snooze that the check kept is due after all (the
    // clock was set forward again): it comes up now.
    std::vector<CShowInfodlg *> back;
    for (const auto &popup : m_popups)
        if (std::find(m_heldBack.begin(), m_heldBack.end(), popup.get()) != m_heldBack.end())
            back.push_back(popup.get());
    m_heldBack.clear();

    for (const DueReminder &due : check.opened)
        Open(due);
    // Where no announcement of a new frame reaches the popup, the tick finds it.
    if (check.placeAgain || Reframed() || !back.empty())
        PlacePopups();
    for (CShowInfodlg *popup : back)
        emit m_signals.SnoozeEnded(SummaryOf(*popup));
    if (!check.opened.empty() || !back.empty())
        NoteCameUp();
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
    if (m_summaryPlacedFrame && FrameMarginsOfWindow(*m_summary)
        && *FrameMarginsOfWindow(*m_summary) != *m_summaryPlacedFrame)
        return true;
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
    if (m_holdPlacement)
        return;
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
    // The summary's frame is that of the popups: the same kind of window.
    const QMargins summaryFrame =
        FrameMarginsOfWindow(*m_summary).value_or(m_lastFrame.value_or(QMargins()));
    // Every shown popup is listed when the summary shows.
    const int listed = int(std::count_if(m_popups.begin(), m_popups.end(),
                                         [](const auto &popup) { return popup->m_bShow == 1; }));
    const QSize summaryOuter =
        QSize(CDueSummarydlg::kWidth, m_summary->PreferredHeight(listed)).grownBy(summaryFrame);
    const AlertLayout layout =
        LayOutAlerts(areas, TaskbarRect(areas), GetOsGeneration(), m_isFullView && m_isFullView(),
                     sizes, summaryOuter, m_summaryShown);

    std::vector<CDueSummarydlg::Row> rows;
    for (size_t i = 0; i < m_popups.size(); ++i) {
        CShowInfodlg &popup = *m_popups[i];
        const PopupPosition &position = layout.popups[i];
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
        case PopupPlace::Listed:
            popup.SetParked(false);
            popup.NotePlacedMargins(std::nullopt);
            popup.hide();
            if (position.place == PopupPlace::Listed)
                rows.push_back({SummaryOf(popup), popup.DueOccurrence().has_value()});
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

    m_summary->SetRows(rows);
    m_summaryShown = layout.summary.place != PopupPlace::Hidden;
    if (m_summary->windowState() & Qt::WindowMinimized) {
        m_summary->hide();
        m_summary->setWindowState(m_summary->windowState() & ~Qt::WindowMinimized);
    }
    m_summaryPlacedFrame.reset();
    switch (layout.summary.place) {
    case PopupPlace::Placed:
        m_summaryPlacedFrame = summaryFrame;
        m_summary->setGeometry(layout.summary.rect.marginsRemoved(summaryFrame));
        m_summary->show();
        break;
    case PopupPlace::Parked:
        m_summary->setGeometry(layout.summary.rect.marginsRemoved(summaryFrame));
        m_summary->hide();
        break;
    default:
        m_summary->hide();
        break;
    }
}

void PopupBoard::CloseAll()
{
    // Emptied first, so that nothing finds a popup being destroyed.
    std::vector<std::unique_ptr<CShowInfodlg>> closing;
    closing.swap(m_popups);
    m_heldBack.clear();
    for (const auto &popup : closing)
        emit m_signals.Answered(PopupKeyOf(*popup));
}

bool PopupBoard::HasShownPopup() const
{
    return std::any_of(m_popups.begin(), m_popups.end(), [this](const auto &popup) {
        return popup->m_bShow == 1 && (popup->isVisible() || popup->IsParked() || m_summaryShown);
    });
}

void PopupBoard::SnoozeChanged(CShowInfodlg &popup)
{
    if (popup.m_bShow == 1) {
        // Woken after the reminder's time ended (or the clock was set back before its begin):
        // it stays out of sight, and the next check closes it, rather than come up for a
        // moment and sound.
        const DueReminder due = popup.Due();
        const std::vector<DueReminder> &now = m_due.At(m_store.Plans().Snapshot(), Now());
        if (std::none_of(now.begin(), now.end(),
                         [&due](const DueReminder &other) { return SameKey(other, due); })) {
            m_heldBack.push_back(&popup);
            return;
        }
    }
    PlacePopups();
    if (popup.m_bShow == 0) {
        emit m_signals.Answered(PopupKeyOf(popup));
    } else {
        emit m_signals.SnoozeEnded(SummaryOf(popup));
        NoteCameUp();
    }
}

void PopupBoard::Stop(PlanWriter &writer, const DueReminder &due)
{
    const PlanItem &plan = due.plan;
    if (due.occurrence) {
        writer.StopOccurrence(plan.ID, due.occurrence->date);
        return;
    }
    if (writer.StopTwins(plan.Title, plan.ReminderText, FormatTime(plan.BeginDate),
                         FormatTime(plan.EndDate))
        == 0)
        writer.Stop(plan.ID);
}

void PopupBoard::StopRequested(const DueReminder &due)
{
    m_store.RefreshPlans([&](PlanWriter &writer) { Stop(writer, due); });
    emit m_signals.Answered(PopupKeyOf(due));
}

CShowInfodlg *PopupBoard::ShownPopup(const QString &key) const
{
    const auto it = std::find_if(m_popups.begin(), m_popups.end(), [&key](const auto &popup) {
        return popup->m_bShow == 1 && PopupKeyOf(*popup) == key;
    });
    return it == m_popups.end() ? nullptr : it->get();
}

void PopupBoard::AnswerListed(const QString &key, PopupAnswer answer, int minutes)
{
    CShowInfodlg *popup = ShownPopup(key);
    if (!popup)
        return;
    if (answer == PopupAnswer::Snooze)
        popup->AnswerSnooze(minutes);
    else
        popup->AnswerStop();
}

void PopupBoard::SnoozeAll(std::optional<int> minutes)
{
    if (!minutes && m_summaryShown)
        minutes = m_summary->SnoozeMinutesChosen();
    std::vector<CShowInfodlg *> shown;
    for (const auto &popup : m_popups)
        if (popup->m_bShow == 1)
            shown.push_back(popup.get());
    m_holdPlacement = true;
    for (CShowInfodlg *popup : shown) {
        if (minutes)
            popup->AnswerSnooze(*minutes);
        else
            popup->AnswerSnooze();
    }
    m_holdPlacement = false;
    PlacePopups();
}

void PopupBoard::StopAll()
{
    std::vector<DueReminder> stopping;
    for (const auto &popup : m_popups)
        if (popup->m_bShow == 1)
            stopping.push_back(popup->Due());
    if (stopping.empty())
        return;
    m_store.RefreshPlans([&](PlanWriter &writer) {
        PlanWriter::Batch batch(writer);
        for (const DueReminder &due : stopping)
            Stop(writer, due);
        batch.Commit();
    });
    for (const DueReminder &due : stopping)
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
    CShowInfodlg *popup = ShownPopup(key);
    if (!popup)
        return false;
    if (answer == PopupAnswer::Snooze)
        popup->AnswerSnooze();
    else
        popup->AnswerStop();
    return true;
}

bool PopupBoard::Contains(const CShowInfodlg *popup) const
{
    return std::any_of(m_popups.begin(), m_popups.end(),
                       [popup](const auto &owned) { return owned.get() == popup; });
}
