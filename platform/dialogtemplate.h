#pragma once

#include "platform/dialogunits.h"

#include <QRect>
#include <QString>
#include <Qt>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// A control's rectangle in a dialog template, in dialog units.
struct DialogRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Builds a dialog as its dialog template describes it: the template's font, a size that the
// user cannot change, the caption, and controls placed in dialog units of that font, each named
// by its template id ("1000"), so that tests and the dialog's code find them by it. The hidden
// OK and Cancel buttons that templates carry are made here too.
//
// Made at the start of the dialog's constructor, before its controls; the dialog units follow
// the font, so the whole dialog scales with it.
class DialogTemplate
{
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    // Names dialog by templateId, gives it the dialog font of pointSize (DialogFont), a fixed
    // size of width by height dialog units of that font, and the caption.
    DialogTemplate(QDialog &dialog, int templateId, int pointSize, int width, int height,
                   const QString &caption);

    const DialogUnits &Units() const { return m_units; }
    QRect Pixels(DialogRect rect) const;

    // Places control, a child of the dialog, at rect and names it by id (0: a control without
    // an id, left unnamed). Returns control.
    template <typename Control>
    Control *Place(Control *control, int id, DialogRect rect) const
    {
        PlaceWidget(*control, id, rect);
        return control;
    }

    // A static text at rect, aligned as given. Like a template's static text it takes no mouse
    // input: a click goes to whatever lies under it.
    QLabel *AddStatic(const QString &text, DialogRect rect,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) const;

    // The template's hidden OK button "确定" (IDOK) at rect: the default button, on which Enter
    // lands and does nothing else, since it is never shown.
    QPushButton *AddHiddenOk(DialogRect rect) const;
    // The template's hidden Cancel button "取消" (IDCANCEL) at rect, never the default. Escape
    // reaches the dialog's reject() without it; a dialog that wants its click connects it.
    QPushButton *AddHiddenCancel(DialogRect rect) const;

private:
    void PlaceWidget(QWidget &control, int id, DialogRect rect) const;

    QDialog &m_dialog;
    DialogUnits m_units;
};
