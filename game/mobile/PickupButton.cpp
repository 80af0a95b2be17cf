/*
 * Answers each touch of a frame with one post and one picture change. It has its own loop because
 * pressRule() posts nothing for touches that are not presses, while here those must post too.
 */
#include "game/mobile/PickupButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(PickupButton, "PickupButton") {
    c.about("The pick-up touch button: a touch that begins on it posts \"Pickupz\", every other touch \"Pickupzn\".");
    c.base<TouchButton>();
    c.field("PickupTexture", &PickupButton::PickupTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("PickupNot", &PickupButton::PickupNot).means("idle picture, shown for every other touch (which posts \"Pickupzn\")");
}

void PickupButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kPickupz("Pickupz");
    static const std::string kPickupzn("Pickupzn");
    for (const rm::Touch& t : touches) {
        if (begins(t) && liesOn(t)) {
            ++touchCount;
            post(kPickupz);
            show(PickupTexture);
        } else {
            // A press listed first and a second finger moving elsewhere post "Pickupz", then
            // "Pickupzn", and leave the idle picture showing.
            post(kPickupzn);
            show(PickupNot);
        }
    }
}
