#pragma once
// What both footstep components share: the four surfaces' clip sets, the step lengths, and the
// eight step routines. A step plays a clip drawn from the surface's set on the object's sound
// source at 0.1 (walking) or 0.3 (running) and holds off the next step for the step's length.
// "Untagged" ground sounds like concrete; any tag that is not a surface tag plays nothing.
//
// Decisions of ours: an empty clip set, or no sound source, plays nothing but keeps the step's
// timing, so a surface without sounds does not make the steps on the next surface run early.
#include "engine/core/Component.h"

#include <string_view>
#include <vector>

namespace rm {
class AudioClip;
}

class FootStepSounds : public rm::Component {
    RM_COMPONENT_CLASS(FootStepSounds)
public:
    std::vector<const rm::AudioClip*> concrete, wood, dirt, metal;
    float audioStepLengthWalk = 0.45f;
    float audioStepLengthRun = 0.25f;
    bool step = true;

    rm::Routine WalkOnConcrete() { return stepOn(Concrete, false); }
    rm::Routine RunOnConcrete() { return stepOn(Concrete, true); }
    rm::Routine WalkOnWood() { return stepOn(Wood, false); }
    rm::Routine RunOnWood() { return stepOn(Wood, true); }
    rm::Routine WalkOnDirt() { return stepOn(Dirt, false); }
    rm::Routine RunOnDirt() { return stepOn(Dirt, true); }
    rm::Routine WalkOnMetal() { return stepOn(Metal, false); }
    rm::Routine RunOnMetal() { return stepOn(Metal, true); }

protected:
    enum Surface { Concrete, Wood, Dirt, Metal };
    // Judges one contact: starts at most one step when grounded and no step is sounding, in the
    // walking band (walkLow < s < walkHigh) or the running band (s > runLow).
    void judge(bool grounded, float s, std::string_view tag, float walkLow, float walkHigh, float runLow);

private:
    rm::Routine stepOn(int surface, bool running);
};
