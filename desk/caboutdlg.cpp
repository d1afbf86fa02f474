#include "desk/caboutdlg.h"

#include "platform/x11window.h"
#include "res/resources.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 quandel"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PrepareDialogWindow(this); // no minimise or maximise from the window manager either

    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(IconPath(IDR_MAINFRAME)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto *name = new QLabel(
        QStringLiteral("quandel %1 版").arg(QCoreApplication::applicationVersion()), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *what = new QLabel(QStringLiteral("桌面提醒日历：透明的月历留在桌面上，\n到期的提醒在屏幕右下角弹出。"), this);

    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(what);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
