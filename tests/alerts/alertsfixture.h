#pragma once

#include "alerts/popupboard.h"
#include "platform/database.h"
#include "store/planstore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// The desk window as the popups see it: the loaded reminder list, reloaded from the real store.
class TestHost : public PlanBoard
{
public:
    explicit TestHost(Database &db) : m_db(db) {}
    const std::vector<PlanItem> &Plans() const override { return m_plans; }
    void LoadPlans() override
    {
        ++m_loads;
        ::LoadPlans(m_db, m_plans);
    }
    void RedrawCalendar() override {}
    int Loads() const { return m_loads; }

private:
    Database &m_db;
    std::vector<PlanItem> m_plans;
    int m_loads = 0;
};

inline TimeValue At(int year, int month, int day, int hour, int minute, int second)
{
    const auto time = LocalToTime({year, month, day, hour, minute, second});
    Q_ASSERT(time);
    return *time;
}

// A store file in a temporary directory, the host and the board, on a
// 1920 x 1080 primary screen without a panel unless a test sets other areas. The board's clock
// is m_now.
struct AlertsFixture
{
    AlertsFixture()
    {
        const StoreOpenResult opened = OpenPlanStore(m_db, m_dir.filePath(kStoreFileName));
        if (!opened.ok)
            qFatal("store: %s", qPrintable(opened.message));
        m_board = std::make_unique<PopupBoard>(
            m_db, m_host, [this] { return m_fullView; }, [this] { return m_areas; });
        m_board->SetClock([this] { return m_now; });
    }
    ~AlertsFixture() { m_board.reset(); }

    // Inserts a reminder and returns its ID; the host is not reloaded.
    qint32 Add(const QString &title, const QString &text, TimeValue begin, TimeValue end,
               int isValid = 1)
    {
        InsertPlan(m_db, title, text, FormatTime(begin), FormatTime(end), isValid, 0);
        const auto rows = m_db.Query(QStringLiteral("select max(ID) as ID from TPlan"));
        return rows.front().Text(QStringLiteral("ID")).toInt();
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

    QTemporaryDir m_dir;
    Database m_db;
    TestHost m_host{m_db};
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
