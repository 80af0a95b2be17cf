/*
 * Chooses the clip again every frame from the aim button, blending into the breathing clip but
 * switching straight to the other; without an Animation on the object it does nothing.
 */
#include "game/weapons/BreathAnim.h"

#include "engine/animation/Animation.h"
#include "engine/input/Input.h"

using namespace rm;

RM_DESCRIBE(BreathAnim, "BreathAnim") {
    c.about("Plays a weapon model's breathing idle while the aim button is held, another clip otherwise.");
    c.field("anim", &BreathAnim::anim).means("clip played while the aim button is not held (IdleBreath while it is)");
}

void BreathAnim::update() {
    Animation* a = getComponent<Animation>();
    if (!a) return;
    if (input().getButton("Fire2")) a->crossFade("IdleBreath");
    else a->play(anim);
}
