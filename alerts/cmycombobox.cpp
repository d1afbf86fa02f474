#include "alerts/cmycombobox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPalette>

namespace {

constexpr QRgb kPartsBackground = 0xFFA0B4DC; // red 160, green 180, blue 220

} // namespace

cMyComboBox::cMyComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);

    QPalette parts = palette();
    for (const auto role : {QPalette::Base, QPalette::Window})
        parts.setColor(role, QColor::fromRgb(kPartsBackground));
    for (const auto role : {QPalette::Text, QPalette::WindowText})
        parts.setColor(role, Qt::black);
    setPalette(parts);
    lineEdit()->setPalette(parts);
    view()->setPalette(parts);
}
