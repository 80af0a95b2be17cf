/*
 * Works out the heading afresh in each update, so the object follows a camera that moves.
 */
#include "game/world/Billboard.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(Billboard, "Billboard") {
    c.about("Turns its object about the vertical to face a camera (sprites, signs).");
    c.field("lookAtCamera", &Billboard::lookAtCamera).means("the camera to face; empty: it does not turn");
}

void Billboard::update() {
    Camera* cam = lookAtCamera.get();
    if (!cam) return;
    Vec3 at = cam->object().position();
    at.y = object().position().y;
    Vec3 to = at - object().position();
    // The y part is already 0, so with x and z near zero the direction has no length to aim along;
    // the last rotation stays.
    if (std::abs(to.x) < 1e-6f && std::abs(to.z) < 1e-6f) return;
    object().setRotation(math::lookRotation(to));
}
