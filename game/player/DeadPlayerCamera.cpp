/*
 * Switches the overlay on again at every update, so anything that hides it is undone; an unset
 * object or one without a screen texture is passed over.
 */
#include "game/player/DeadPlayerCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/gui/ScreenTexture.h"

using namespace rm;

RM_DESCRIBE(DeadPlayerCamera, "DeadPlayerCamera") {
    c.about("On the dead player's camera: keeps the damage overlay showing while it lives.");
    c.field("damage", &DeadPlayerCamera::damage).means("the object whose screen texture is the damage overlay");
}

void DeadPlayerCamera::update() {
    if (!damage) return;
    if (auto* overlay = damage->getComponent<ScreenTexture>()) overlay->setEnabled(true);
}
