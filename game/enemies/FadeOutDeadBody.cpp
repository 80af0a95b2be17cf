/*
 * Each frame takes from the alpha of the target's material the share of fadeDuration that the
 * frame lasted, so a 0.3 second frame of a 3 second fade takes 0.1.
 */
#include "game/enemies/FadeOutDeadBody.h"

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

using namespace rm;

RM_DESCRIBE(FadeOutDeadBody, "FadeOutDeadBody") {
    c.about("Fades the material of a dead body to transparent; the body itself stays.");
    c.field("target", &FadeOutDeadBody::target).means("the object whose renderer's material fades");
    c.field("fadeDuration", &FadeOutDeadBody::fadeDuration).means("seconds from opaque to transparent; 0 or less: at once");
}

void FadeOutDeadBody::update() {
    SceneObject* o = target.get();
    Renderer* renderer = o ? o->getComponent<Renderer>() : nullptr;
    if (!renderer) return;
    // Bound by reference: the subtraction below must change the renderer's own material, not a
    // copy.
    Color& c = renderer->material.color;
    if (c.a <= 0.0f) return;
    // A duration of 0 or less fades at once rather than dividing by it.
    c.a = fadeDuration > 0.0f ? c.a - time().deltaTime / fadeDuration : 0.0f;
}
