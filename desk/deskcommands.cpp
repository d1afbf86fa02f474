#include "desk/deskcommands.h"

std::optional<int> SkinSelectOfCommand(int command)
{
    switch (command) {
    case ID_SKIN_NONE:
        return 0;
    case ID_SKIN_BEAUTY:
        return 1;
    case ID_SKIN_HANDSOME:
        return 2;
    case ID_SKIN_ANCIENT:
        return 3;
    case ID_SKIN_SCENERY:
        return 4;
    default:
        return std::nullopt;
    }
}

std::optional<std::pair<int, int>> SkinPictures(int select)
{
    switch (select) {
    case 0:
        return std::pair{130, 153};
    case 1:
        return std::pair{156, 157};
    case 2:
        return std::pair{159, 159};
    case 3:
        return std::pair{160, 160};
    case 4:
        return std::pair{158, 158};
    default:
        return std::nullopt;
    }
}
