/*
 * Asks for the aim button during each GUI pass and leaves size and placing to the shared WeaponHud
 * helper, so the component has no visibility state to keep in step.
 */
#include "game/weapons/CrosshairSimple.h"

#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(CrosshairSimple, "CrosshairSimple") {
    c.about("A fixed crosshair in the middle of the screen, hidden while the aim button is held.");
    c.field("crosshair", &CrosshairSimple::crosshair).means("picture drawn at half size, centred, while the aim button is not held");
}

void CrosshairSimple::onGUI() {
    if (!input().getButton("Fire2")) WeaponHud::centredHalf(world().system<Gui>(), crosshair);
}
