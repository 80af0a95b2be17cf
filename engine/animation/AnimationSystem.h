#pragma once
// Advances every animation once a frame, after the per-frame entries and before routines resume,
// so the pose a clip gives is in place for the late entries (cameras) and the GUI pass.
#include "engine/core/System.h"

#include <vector>

namespace rm {

class Animation;

class AnimationSystem : public System {
public:
    explicit AnimationSystem(World& w) : System(w) {}
    void add(Animation& a);
    void remove(Animation& a);
    void afterUpdate() override;

private:
    std::vector<Animation*> animations_;
};

}  // namespace rm
