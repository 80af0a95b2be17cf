#include "game/weapons/CrosshairSimple.h"

#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(CrosshairSimple, "CrosshairSimple") { c.field("crosshair", &CrosshairSimple::crosshair); }

void CrosshairSimple::onGUI() {
    if (!input().getButton("Fire2")) WeaponHud::centredHalf(world().system<Gui>(), crosshair);
}
