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
