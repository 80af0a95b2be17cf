/*
 * A click changes the image's sprite and posts a notification; the frame update changes the sprite
 * back unless isAim holds it.
 */
#include "game/mobile/AimButton.h"

#include "engine/core/World.h"
#include "engine/gui/Texture.h"
#include "engine/gui/UIImage.h"
#include "engine/services/NotificationHub.h"

RM_DESCRIBE(AimButton, "AimButton") {
    c.about("The retained-UI aim button: its bound click posts \"Aiming\" and shows the pressed sprite for a frame.");
    c.field("touchCount", &AimButton::touchCount).means("every touch seen, on the button or not");
    c.field("AimTexture", &AimButton::AimTexture).means("sprite a click shows, until the next frame unless isAim");
    c.field("AimNot", &AimButton::AimNot).means("sprite put back every frame unless isAim");
    c.field("isAim", &AimButton::isAim).means("keep the sprite a click showed instead of putting AimNot back each frame");
    c.method<&AimButton::Aim>("Aim");
}

void AimButton::update() {
    // A running total of per-frame counts: frames reporting 1, 2 and 0 touches add 3.
    touchCount += input().touchCount();
    if (!isAim) show(AimNot);
}

void AimButton::Aim() {
    rm::NotificationHub::DefaultCenter(world()).PostNotification(this, "Aiming");
    show(AimTexture);
}

void AimButton::show(const rm::Texture* sprite) {
    // Without a UIImage this does nothing, so a click still posts its notification but shows no
    // change.
    if (auto* image = getComponent<rm::UIImage>()) image->sprite = sprite;
}
