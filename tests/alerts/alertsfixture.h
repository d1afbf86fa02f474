#pragma once

#include "alerts/popupboard.h"
#include "repeat/ruletext.h"
#include "tests/support/teststore.h"

#include <QTest>
#include <QWidget>

#include <memory>

inline TimeValue At(int year, int month, int day, int hour, int minute, int second)
{
    const auto time = LocalToTime({year, month, day, hour, minute, second});
    Q_ASSERT(time);
    return *time;
}

// A store in a temporary directory (m_loads counts the reloads of its list) and the board, on a
// 1920 x 1080 primary screen without a panel unless a test sets other areas. The board's clock
// is m_now.
struct AlertsFixture
{
    AlertsFixture()
    {
        m_board = std::make_unique<PopupBoard>(
            m_store, [this] { return m_fullView; }, [this] { return m_areas; });
        m_board->SetClock([this] { return m_now; });
    }
    ~AlertsFixture() { m_board.reset(); }

    // Inserts a reminder and returns its ID; the list is not reloaded.
    qint32 Add(const QString &title, const QString &text, TimeValue begin, TimeValue end,
               int isValid = 1)
    {
        return m_test.Add(title, text, FormatTime(begin), FormatTime(end), isValid, 0);
    }

    // Saves a repeating reminder as the editor does, through the store's writer (its first
    // occurrence the row, the rule beside it), which reloads the list; returns its ID.
    qint32 AddRepeating(const QString &title, const QString &text, TimeValue begin, TimeValue end,
                        const QString &rrule)
    {
        qint32 id = 0;
        m_store.RefreshPlans([&](PlanWriter &writer) {
            id = writer.Insert(title, text, FormatTime(begin), FormatTime(end), 1, 0,
                               StoredRule{rrule, 0});
        });
        return id;
    }

    // The stopped occurrences as "ID|yyyy-MM-dd", in that order.
    QStringList StoppedOccurrences()
    {
        QStringList rows;
        for (const DbRow &row : m_db.Query(QStringLiteral(
                 "select PlanID, OccurrenceDate from TStoppedOccurrence order by PlanID, OccurrenceDate")))
            rows << row.Text(QStringLiteral("PlanID")) + u'|' + row.Text(QStringLiteral("OccurrenceDate"));
        return rows;
    }

    // The rows of TPlan by ID as "title|text|begin|end|IsValid".
    QStringList Rows()
    {
        QStringList rows;
        for (const DbRow &row : m_db.Query(QStringLiteral("select * from TPlan order by ID"))) {
            QStringList fields;
            for (const char *column : {"ID", "Title", "ReminderText", "BeginDate", "EndDate", "IsValid"})
                fields << row.Text(QString::fromLatin1(column));
            rows << fields.join(u'|');
        }
        return rows;
    }

    CShowInfodlg &Popup(size_t i) { return *m_board->Popups().at(i); }

    TestStore m_test;
    Database &m_db = m_test.db;
    ReminderStore &m_store = m_test.store;
    int &m_loads = m_test.reloads;
    bool m_fullView = false;
    ScreenAreas m_areas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
    TimeValue m_now = At(2026, 12, 24, 9, 30, 0);
    std::unique_ptr<PopupBoard> m_board;
};

template <typename T>
T *Control(QWidget &popup, int id)
{
    return popup.findChild<T *>(QString::number(id));
}
