#pragma once
// The switch of a lift: the first `Action` or hit sends `lift` up (clip "LiftUp"), the next down
// ("LiftDown"); each move sounds `liftSound` at full volume through the switch's own sound source.
#include "game/world/TwoStateSwitch.h"

namespace rm {
class AudioClip;
}

class LiftTriggerScript : public TwoStateSwitch {
    RM_COMPONENT_CLASS(LiftTriggerScript)
public:
    rm::ObjectRef lift;
    const rm::AudioClip* liftSound = nullptr;

    void Up();
    void Down();
    bool canUse() const { return on; }

protected:
    void turnOn() override { Up(); }
    void turnOff() override { Down(); }
};
