/*
 * Feeds the frame's touches to the derived button's handleTouches() and gives it the helpers to
 * test, show and post. The screen texture is looked up on each use and not kept, so the helpers
 * cope with an object that has none.
 */
#include "game/mobile/TouchButton.h"

#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/services/NotificationHub.h"

using namespace rm;

RM_DESCRIBE(TouchButton, "TouchButton") {
    c.about("The shared part of the touch buttons: a screen texture hit-tested against each frame's touches.");
    c.field("touchCount", &TouchButton::touchCount).means("touches the button has acted on; it only counts, nothing reads it");
}

void TouchButton::update() { handleTouches(input().touches()); }

ScreenTexture* TouchButton::screen() const { return getComponent<ScreenTexture>(); }

bool TouchButton::liesOn(const Touch& touch) const {
    const ScreenTexture* s = screen();
    return s && s->hitTest(touch.position);
}

void TouchButton::show(const Texture* picture) {
    if (ScreenTexture* s = screen()) s->texture = picture;
}

const Texture* TouchButton::shown() const {
    const ScreenTexture* s = screen();
    return s ? s->texture : nullptr;
}

// The button passes itself as the sender, through the hub of its own world.
void TouchButton::post(const std::string& notification) {
    NotificationHub::DefaultCenter(world()).PostNotification(this, notification);
}

void TouchButton::pressRule(const std::vector<Touch>& touches, const Texture* pressed, const Texture* idle,
                            const std::string& notification) {
    for (const Touch& t : touches) {
        if (begins(t) && liesOn(t)) {
            ++touchCount;
            post(notification);
            show(pressed);
        } else {
            // Runs for touches anywhere on the screen: a press followed in the list by another
            // finger's movement still posts, but ends the frame with the idle picture.
            show(idle);
        }
    }
}
