#include "editor/warningpanel.h"

#include "platform/dialogtemplate.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

WarningPanel::WarningPanel(QDialog &dialog, const DialogTemplate &layout, int top)
    : QObject(&dialog)
{
    layout.AddStatic(QStringLiteral("提前提醒："), {10, top + 2, 41, 10},
                     Qt::AlignLeft | Qt::AlignVCenter);
    m_choice = layout.Place(new QComboBox(&dialog), IDC_WARNING, {55, top, 72, 14});
    for (const WarningChoice &choice : kWarningChoices)
        m_choice->addItem(QString::fromUtf16(choice.name), choice.minutes);
    m_choice->addItem(kCustomWarningName, -1);
    m_minutes = layout.Place(new QLineEdit(&dialog), IDC_WARNING_MINUTES, {131, top, 38, 14});
    // Room for the most, and more, so that a wrong number is kept and refused in words.
    m_minutes->setMaxLength(9);
    m_unit = layout.AddStatic(QStringLiteral("分钟（1到%1）").arg(kMaxWarningMinutes),
                              {172, top + 2, 80, 10}, Qt::AlignLeft | Qt::AlignVCenter);

    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] {
        Arrange();
        if (IsCustom() && !m_filling && m_minutes->text().isEmpty())
            m_minutes->setFocus(Qt::OtherFocusReason);
        UserEdit();
    });
    connect(m_minutes, &QLineEdit::textEdited, this, &WarningPanel::UserEdit);
    Arrange();
}

QList<QWidget *> WarningPanel::TabOrder() const
{
    return {m_choice, m_minutes};
}

void WarningPanel::Show(int minutes)
{
    m_filling = true;
    const std::optional<int> fixed = WarningChoiceOf(std::max(minutes, 0));
    m_choice->setCurrentIndex(fixed ? *fixed : m_choice->count() - 1);
    m_minutes->setText(fixed ? QString() : QString::number(minutes));
    m_edited = false;
    m_filling = false;
    Arrange();
}

WarningCheck WarningPanel::Check() const
{
    if (!IsCustom())
        return {m_choice->currentData().toInt(), {}};
    return CheckWarningMinutes(m_minutes->text());
}

void WarningPanel::FocusMinutes()
{
    m_minutes->setFocus(Qt::OtherFocusReason);
    m_minutes->selectAll();
}

bool WarningPanel::IsCustom() const
{
    return m_choice->currentData().toInt() < 0;
}

void WarningPanel::Arrange()
{
    const bool custom = IsCustom();
    m_minutes->setVisible(custom);
    m_unit->setVisible(custom);
}

void WarningPanel::UserEdit()
{
    if (m_filling)
        return;
    m_edited = true;
    emit Edited();
}
