#pragma once
// A simple chaser, driven by the frame: it idles until the player comes near, walks at them at a
// pace drawn anew every frame, turns to them, and strikes at a fixed rate while close, until the
// player gets away. No waypoints, no hit points.
//
// Decisions of ours: with no object tagged "Player" the chaser stands idle; a player straight
// above it gives no heading, so it does not turn that frame; the turn's fraction is held to 1.
#include "engine/core/Component.h"

#include <string>

namespace rm {
class AudioClip;
}

class AI : public rm::Component {
    RM_COMPONENT_CLASS(AI)
public:
    rm::ObjectRef target;
    int moveSpeed = 3;
    int rotationSpeed = 3;
    int attackRange = 3;
    int chaseRange = 10;
    int giveUpRange = 20;
    float attackRepeatTime = 1.5f;
    rm::ObjectRef anim;
    float maximumHitPoints = 5;
    const rm::AudioClip* attack = nullptr;
    std::string idleAnim = "idle";
    std::string walkAnim = "walk";
    std::string attackAnim = "attack";
    int dontComeCloserRange = 4;

    // State.
    bool chasing = false;
    float attackTime = 0;
    rm::ObjectRef myTransform;

    void awake() override;
    void start() override;
    void update() override;

private:
    void playIdle();
};
