/*
 * Each move cross-fades a clip on the lift and plays liftSound from the switch's own object. The
 * turnOn and turnOff overrides lead to Up and Down, which can also be reached by their registered
 * names; neither sets the state on itself.
 */
#include "game/world/LiftTriggerScript.h"

#include "engine/audio/AudioClip.h"
#include "game/player/FullVolume.h"

using namespace rm;

RM_DESCRIBE(LiftTriggerScript, "LiftTriggerScript") {
    c.about("A lift's switch: the first Action or hit plays \"LiftUp\" on the lift, the next \"LiftDown\", each with a sound.");
    c.base<TwoStateSwitch>();
    c.field("lift", &LiftTriggerScript::lift).means("carries the clips \"LiftUp\" and \"LiftDown\"");
    c.field("liftSound", &LiftTriggerScript::liftSound).means("played at full volume at each move, through the switch's sound source");
    // The member on is inherited, so the cast is needed to register it as one of this class.
    c.field("canUse", static_cast<bool LiftTriggerScript::*>(&LiftTriggerScript::on)).means("the lift is up");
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
