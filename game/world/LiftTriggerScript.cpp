#include "game/world/LiftTriggerScript.h"

#include "engine/audio/AudioClip.h"
#include "game/player/FullVolume.h"

using namespace rm;

RM_DESCRIBE(LiftTriggerScript, "LiftTriggerScript") {
    c.base<TwoStateSwitch>();
    c.field("lift", &LiftTriggerScript::lift);
    c.field("liftSound", &LiftTriggerScript::liftSound);
    c.state("canUse", static_cast<bool LiftTriggerScript::*>(&LiftTriggerScript::on));
    c.method<&LiftTriggerScript::Up>("Up");
    c.method<&LiftTriggerScript::Down>("Down");
}

void LiftTriggerScript::Up() {
    crossFadeOn(lift, "LiftUp");
    player::playAtFullVolume(object(), liftSound);
}

void LiftTriggerScript::Down() {
    crossFadeOn(lift, "LiftDown");
    player::playAtFullVolume(object(), liftSound);
}
