#include "desk/desklunar.h"

#include "platform/listedtext.h"
#include "platform/messages.h"

#include <QDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The lines a message names; the rest are counted.
constexpr qsizetype kNamed = 20;

QString Describe(const HolidayLineError &error)
{
    const QString file = ListedText(QDir::toNativeSeparators(error.source));
    if (error.line == 0)
        return QStringLiteral("%1：%2").arg(file, error.reason);
    return QStringLiteral("%1 第 %2 行“%3”：%4")
        .arg(file, QString::number(error.line), ListedText(error.text), error.reason);
}

} // namespace

QString HolidayErrorsMessage(const QList<HolidayLineError> &errors)
{
    QStringList named;
    for (qsizetype i = 0; i < std::min(errors.size(), kNamed); ++i)
        named.append(Describe(errors[i]));
    QString text = QStringLiteral("节假日文件里有 %1 处无法使用，已略过，日历上不显示它们：\n\n%2")
                       .arg(QString::number(errors.size()), named.join(u'\n'));
    if (errors.size() > kNamed)
        text += QStringLiteral("\n……另有 %1 处未列出。").arg(errors.size() - kNamed);
    return text;
}

QString HolidayArrangementNote(const HolidayTable &holidays)
{
    const QList<int> years = holidays.Years();
    QStringList runs;
    for (qsizetype i = 0; i < years.size();) {
        qsizetype j = i;
        while (j + 1 < years.size() && years[j + 1] == years[j] + 1)
            ++j;
        runs.append(j == i ? QString::number(years[i])
                           : QStringLiteral("%1—%2").arg(years[i]).arg(years[j]));
        i = j + 1;
    }
    const QString full = runs.isEmpty()
        ? QStringLiteral("没有哪一年有完整的放假安排。")
        : QStringLiteral("%1 年按国务院办公厅的放假通知标出完整安排，含调休上班。")
              .arg(runs.join(u'、'));
    return full
        + QStringLiteral("\n其余 %1 年起的年份只标出《全国年节及纪念日放假办法》规定的假日，"
                         "不含调休上班和补假。")
              .arg(kFirstStatutoryYear);
}

DeskLunar::DeskLunar(const QString &dataDir, bool shown, QWidget *parent)
    : m_dataDir(dataDir), m_parent(parent), m_shown(shown)
{
}

const HolidayTable &DeskLunar::Holidays()
{
    if (m_holidays)
        return *m_holidays;
    QList<HolidayLineError> errors;
    m_holidays = LoadHolidayTable(m_dataDir, &errors);
    if (!errors.isEmpty()) {
        // Goes with the parent when it goes first.
        QTimer::singleShot(0, m_parent, [parent = m_parent, text = HolidayErrorsMessage(errors)] {
            Messages::ShowMessage(text, parent);
        });
    }
    return *m_holidays;
}

const MonthAlmanac *DeskLunar::Month(quint16 year, int month)
{
    if (!m_shown)
        return nullptr;
    if (!m_month || !m_month->IsFor(year, month))
        m_month = ComposeMonthAlmanac(year, month, Holidays());
    return &*m_month;
}

QString DeskLunar::ToolTip() const
{
    const QString what =
        QStringLiteral("在日期下显示农历、节气和节日；“休”为放假，“班”为调休上班。");
    if (!m_holidays)
        return what;
    return what + u'\n' + HolidayArrangementNote(*m_holidays);
}
