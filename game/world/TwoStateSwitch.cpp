/*
 * Flips `on`, calls the derived class's turnOn() or turnOff(), then keeps IRuzspiests raised
 * across a timed wait inside the same coroutine. ApplyDamage() starts that same Action(), so a hit
 * during the wait is refused just as a use is. Derived classes supply the two turn methods and can
 * start their clips through crossFadeOn().
 */
#include "game/world/TwoStateSwitch.h"

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"

using namespace rm;

RM_DESCRIBE(TwoStateSwitch, "TwoStateSwitch") {
    c.about("What door and lift switches share: a toggle by Action or by a hit, blocked for waitTime after each.");
    c.field("waitTime", &TwoStateSwitch::waitTime).means("seconds after a toggle during which the next is refused; 0: none");
    c.field("IRuzspiests", &TwoStateSwitch::IRuzspiests).means("a toggle is in progress; a new one is refused");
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
