/*
 * Goes through the touches it is handed, counting and posting for those on the button and setting
 * the picture on the way.
 */
#include "game/mobile/FireButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(FireButton, "FireButton") {
    c.about("The fire touch button: posts \"CheckFireSemi\" while held.");
    c.base<TouchButton>();
    c.field("FireTexture", &FireButton::FireTexture).means("pressed picture, shown while a finger lies on the button");
    c.field("FireNot", &FireButton::FireNot).means("idle picture, shown for touches elsewhere and when no finger is down");
}

void FireButton::handleTouches(const std::vector<rm::Touch>& touches) {
    // Built on the first call and kept, so a held finger does not build the string anew in every
    // frame.
    static const std::string kCheckFireSemi("CheckFireSemi");
    for (const rm::Touch& t : touches) {
        if (liesOn(t)) {
            ++touchCount;
            show(FireTexture);
            post(kCheckFireSemi);
        } else {
            show(FireNot);
        }
    }
    // Every finger lifted: the button lets go of its pressed look at once.
    if (touches.empty()) show(FireNot);
}
