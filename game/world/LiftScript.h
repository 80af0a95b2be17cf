#pragma once
// The trigger volume of a lift platform: whatever enters it makes the object named "Player" a
// child of `platform`, so the player rides along; whatever leaves it sets the player free again.
// Who entered does not matter (an enemy stepping on carries the player too).
//
// Decisions of ours: with no "Player" in the scene, or no `platform`, an entry does nothing; an
// exit with no remembered player does nothing.
#include "engine/core/Component.h"

class LiftScript : public rm::Component {
    RM_COMPONENT_CLASS(LiftScript)
public:
    rm::ObjectRef platform;
    rm::ObjectRef player;  // found at run time

    void onTriggerEnter(rm::Collider& other) override;
    void onTriggerExit(rm::Collider& other) override;
};
