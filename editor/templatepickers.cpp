#include "editor/templatepickers.h"

#include "editor/pickerformats.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <iterator>

namespace {

// The widest text a date picker shows with format: every month, and every weekday with the
// longest month names around it.
int WidestDateText(const QLocale &locale, const QString &format, const QFontMetrics &metrics)
{
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(QDate(2000, month, 28), format)));
    for (int day = 24; day <= 30; ++day) {
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(QDate(2000, 9, day), format)));
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(QDate(2000, 12, day), format)));
    }
    return widest;
}

QString FittingDateFormat(const QDateEdit *picker)
{
    const QLocale locale = picker->locale();
    const QString longFormat = locale.dateFormat(QLocale::LongFormat);
    const QString candidates[] = {longFormat, DateFormatWithoutWeekday(longFormat),
                                  locale.dateFormat(QLocale::ShortFormat)};

    // A picker with a calendar popup is drawn as an editable combo box.
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.rect = picker->rect();
    option.editable = true;
    option.frame = true;
    constexpr int kEditMargins = 6; // the inner line edit's margins and its cursor
    const int room = picker->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option,
                                          QStyle::SC_ComboBoxEditField, picker)
                         .width()
        - kEditMargins;
    const QFontMetrics metrics(picker->font());
    for (const QString &format : candidates)
        if (WidestDateText(locale, format, metrics) <= room)
            return format;
    return candidates[std::size(candidates) - 1];
}

// Lines the calendar popup up with the picker's right edge each time it shows.
class RightAlignedPopup : public QObject
{
public:
    explicit RightAlignedPopup(QDateEdit *picker) : QObject(picker), m_picker(picker)
    {
        picker->calendarWidget()->window()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *popup = static_cast<QWidget *>(watched);
            int x = m_picker->mapToGlobal(QPoint(m_picker->width(), 0)).x() - popup->width();
            if (const QScreen *screen = m_picker->screen())
                x = std::max(x, screen->availableGeometry().left());
            popup->move(x, popup->y());
        }
        return false;
    }

private:
    QDateEdit *m_picker;
};

// Hands Tab and Shift+Tab to the picker's window, whose focus chain they move along; the
// picker itself would step through its fields with them.
class OneTabStop : public QObject
{
public:
    explicit OneTabStop(QDateTimeEdit *picker) : QObject(picker) { picker->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(static_cast<QWidget *>(watched)->window(), &forwarded);
        return true;
    }
};

} // namespace

void SetUpLongDatePicker(QDateEdit *picker)
{
    picker->setCalendarPopup(true);
    picker->setWrapping(true);
    picker->setDisplayFormat(FittingDateFormat(picker));
    new RightAlignedPopup(picker);
}

void MakeOneTabStop(QDateTimeEdit *picker)
{
    new OneTabStop(picker);
}
