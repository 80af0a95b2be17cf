#pragma once
// What a door and a lift switch share: a two-state toggle driven by `Action` (the use ray, a relay)
// and by `ApplyDamage` (a shot or a blast; the amount does not matter). Each toggle blocks the next
// for `waitTime` seconds; a toggle that arrives meanwhile is dropped, not queued. The first toggle
// always turns the switch on (opens the door, raises the lift).
#include "engine/core/Component.h"

class TwoStateSwitch : public rm::Component {
    RM_COMPONENT_CLASS(TwoStateSwitch)
public:
    float waitTime = 0;
    bool IRuzspiests = false;  // a toggle is in progress
    bool on = false;           // the door's `opened`, the lift's `canUse`

    rm::Routine Action();
    void ApplyDamage();

protected:
    virtual void turnOn() = 0;
    virtual void turnOff() = 0;
    // Cross-fades `target`'s animation to `clip`; a missing target or animation does nothing.
    static void crossFadeOn(const rm::ObjectRef& target, const char* clip);
};
