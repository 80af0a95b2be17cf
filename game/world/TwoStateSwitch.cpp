#include "game/world/TwoStateSwitch.h"

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"

using namespace rm;

RM_DESCRIBE(TwoStateSwitch, "TwoStateSwitch") {
    c.field("waitTime", &TwoStateSwitch::waitTime);
    c.state("IRuzspiests", &TwoStateSwitch::IRuzspiests);
    c.method<&TwoStateSwitch::Action>("Action");
    c.method<&TwoStateSwitch::ApplyDamage>("ApplyDamage");
}

Routine TwoStateSwitch::Action() {
    if (IRuzspiests) co_return;
    if (!on) {
        turnOn();
        on = true;
    } else {
        turnOff();
        on = false;
    }
    IRuzspiests = true;
    co_await waitSeconds(waitTime);
    IRuzspiests = false;
}

void TwoStateSwitch::ApplyDamage() { startRoutine(Action()); }

void TwoStateSwitch::crossFadeOn(const ObjectRef& target, const char* clip) {
    if (!target) return;
    if (auto* anim = target->getComponent<Animation>()) anim->crossFade(clip);
}
