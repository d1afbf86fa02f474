#include "desk/deskmenus.h"

#include "desk/deskcommands.h"
#include "res/picturetable.h"

#include <QActionGroup>
#include <QMenu>

namespace {

QAction *AddCommand(QMenu &menu, int command, const QString &text)
{
    QAction *action = menu.addAction(text);
    action->setData(command);
    return action;
}

QAction *AddCheckable(QMenu &menu, int command, const QString &text, bool ticked)
{
    QAction *action = AddCommand(menu, command, text);
    action->setCheckable(true);
    action->setChecked(ticked);
    return action;
}

// The entries of kSkins in their order, as radio items of one group, the one whose "Select" is
// skin ticked.
void AddSkins(QMenu &skins, int skin)
{
    auto *group = new QActionGroup(&skins);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const Skin &entry : kSkins) {
        QAction *action = AddCommand(skins, entry.command, QString::fromUtf16(entry.name));
        action->setCheckable(true);
        action->setChecked(entry.select == skin);
        group->addAction(action);
    }
}

} // namespace

std::unique_ptr<QMenu> BuildDeskMenu(MenuVariant variant, const DeskMenuTicks &ticks, int skin,
                                     QWidget *parent, const QString &lunarToolTip)
{
    auto menu = std::make_unique<QMenu>(parent);
    if (variant != MenuVariant::WithoutAddQuery) {
        AddCommand(*menu, ID_ADD_REMINDER, QStringLiteral("增加提醒"));
        AddCommand(*menu, ID_QUERY, QStringLiteral("查询"));
    }
    if (variant == MenuVariant::Day)
        return menu;

    AddCheckable(*menu, ID_AUTOSTART, QStringLiteral("自动启动"), ticks.autoStart);

    AddSkins(*menu->addMenu(QStringLiteral("换肤")), skin);

    QAction *lunar = AddCheckable(*menu, ID_LUNAR, QStringLiteral("农历"), ticks.lunar);
    if (!lunarToolTip.isEmpty()) {
        lunar->setToolTip(lunarToolTip);
        menu->setToolTipsVisible(true);
    }
    AddCheckable(*menu, ID_ALERT_SOUND, QStringLiteral("提示音"), ticks.alertSound);
    AddCheckable(*menu, ID_NOTIFICATIONS, QStringLiteral("桌面通知"), ticks.notifications);

    AddCommand(*menu, ID_ABOUT, QStringLiteral("关于"));
    menu->addSeparator();
    AddCommand(*menu, ID_EXIT, QStringLiteral("退出"));
    return menu;
}

void FillTrayMenu(QMenu &menu, bool popupShowing)
{
    menu.clear();
    if (popupShowing) {
        AddCommand(menu, ID_SNOOZE_ALL, QStringLiteral("全部稍后提醒"));
        AddCommand(menu, ID_STOP_ALL, QStringLiteral("全部不再提醒"));
        menu.addSeparator();
    }
    AddCommand(menu, ID_ABOUT, QStringLiteral("关于"));
    menu.addSeparator();
    AddCommand(menu, ID_EXIT, QStringLiteral("退出"));
}

int CommandOf(const QAction *action)
{
    return action ? action->data().toInt() : 0;
}
