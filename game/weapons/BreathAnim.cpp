#include "game/weapons/BreathAnim.h"

#include "engine/animation/Animation.h"
#include "engine/input/Input.h"

using namespace rm;

RM_DESCRIBE(BreathAnim, "BreathAnim") { c.field("anim", &BreathAnim::anim); }

void BreathAnim::update() {
    Animation* a = getComponent<Animation>();
    if (!a) return;
    if (input().getButton("Fire2")) a->crossFade("IdleBreath");
    else a->play(anim);
}
