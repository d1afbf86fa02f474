#include "desk/deskcommands.h"

#include "res/picturetable.h"

std::optional<int> SkinSelectOfCommand(int command)
{
    for (const Skin &skin : kSkins) {
        if (skin.command == command)
            return skin.select;
    }
    return std::nullopt;
}
