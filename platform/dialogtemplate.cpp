#include "platform/dialogtemplate.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {

QString IdName(int id)
{
    return QString::number(id);
}

// Gives dialog its font and measures the units of it.
DialogUnits FontUnits(QDialog &dialog, int pointSize)
{
    dialog.setFont(DialogFont(pointSize));
    return DialogUnits(dialog.font());
}

} // namespace

DialogTemplate::DialogTemplate(QDialog &dialog, int templateId, int pointSize, int width,
                               int height, const QString &caption)
    : m_dialog(dialog), m_units(FontUnits(dialog, pointSize))
{
    dialog.setObjectName(IdName(templateId));
    dialog.setWindowTitle(caption);
    dialog.setFixedSize(m_units.X(width), m_units.Y(height));
}

QRect DialogTemplate::Pixels(DialogRect rect) const
{
    return m_units.Rect(rect.x, rect.y, rect.width, rect.height);
}

void DialogTemplate::PlaceWidget(QWidget &control, int id, DialogRect rect) const
{
    if (id != 0)
        control.setObjectName(IdName(id));
    control.setGeometry(Pixels(rect));
}

QLabel *DialogTemplate::AddStatic(const QString &text, DialogRect rect,
                                  Qt::Alignment alignment) const
{
    auto *label = Place(new QLabel(text, &m_dialog), 0, rect);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPushButton *DialogTemplate::AddHiddenOk(DialogRect rect) const
{
    auto *ok = Place(new QPushButton(QStringLiteral("确定"), &m_dialog), IDOK, rect);
    ok->setDefault(true);
    ok->hide();
    return ok;
}

QPushButton *DialogTemplate::AddHiddenCancel(DialogRect rect) const
{
    auto *cancel = Place(new QPushButton(QStringLiteral("取消"), &m_dialog), IDCANCEL, rect);
    cancel->setAutoDefault(false);
    cancel->hide();
    return cancel;
}
