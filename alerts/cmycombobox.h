#pragma once

#include <QComboBox>

// The minutes box of the reminder popup: an editable drop-down whose edit field and drop-down
// list are drawn black on the popup's blue (160, 180, 220). Typed text never becomes an entry.
class cMyComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit cMyComboBox(QWidget *parent = nullptr);
};
