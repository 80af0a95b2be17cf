#pragma once
// The player's body on foot, on the character capsule of the player object. Once per physics step
// it walks, runs, jumps, slides, steers in the air and judges falls; once per frame it toggles
// crouching and picks the weapon holder's clip from the capsule's speed. Touching a ladder climbs
// it; touching a weapon lying in the level removes it and tells the weapon holder.
//
// Decisions of ours:
// - A slide goes downhill: along the surface, the way a ball would roll (down with its part along
//   the ground's normal removed). Ground that is level but tagged "Slide" has no downhill; there
//   the player walks as usual rather than being held in place.
// - Standing up under a low ceiling does not happen: the capsule refuses to grow into the
//   ceiling, and the player stays crouched (cameras included) until a later "Crouch" finds room.
// - A player object without a character capsule does not move; the start says so in the log.
// - The fall distance is written in the shortest decimal form that reads back as the same number
//   ("12", "11.99"); the damage is the fractional product, rounded on delivery to the health's
//   whole-number receiver.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace rm {
class AudioClip;
class CharacterCapsule;
}  // namespace rm

class FPSwalker2 : public rm::Component {
    RM_COMPONENT_CLASS(FPSwalker2)
public:
    float crouchSpeed = 3;
    float walkSpeed = 6;
    float runSpeed = 10;
    float jumpSpeed = 6;
    float climbSpeed = 6;
    float gravity = 20;
    float fallingDamageThreshold = 10;
    float fallDamageMultiplier = 5;
    float slideSpeed = 12;
    float antiBumpFactor = 0.75f;
    int antiBunnyHopFactor = 1;
    bool airControl = false;
    bool slideWhenOverSlopeLimit = false;
    bool slideOnTaggedObjects = false;
    rm::ObjectRef jumpAnimation;
    rm::ObjectRef playerWeapons;
    const rm::AudioClip* fallDamage = nullptr;

    // State.
    rm::Vec3 moveDirection{0.0f};
    bool grounded = false;
    rm::Ref<rm::CharacterCapsule> controller;
    float speed = 0;
    rm::RaycastHit hit;
    float fallStartLevel = 0;
    bool falling = false;
    float slideLimit = 0;
    float rayDistance = 0;
    rm::Vec3 contactPoint{0.0f};
    bool playerControl = false;
    bool limitDiagonalSpeed = true;
    int jumpTimer = 0;
    rm::ObjectRef mainCamera;
    rm::ObjectRef weaponCamera;
    float standartCamHeight = 0.7f;
    float crouchingCamHeight = 0.2f;
    bool crouching = true;  // true while standing upright
    bool canSprint = true;

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onControllerColliderHit(const rm::ControllerColliderHit& touched) override;

    void FallingDamageAlert(float fallDistance);
    void Crouch();
    void Sprinting() { canSprint = true; }
    void normalSpeed() { canSprint = false; }

private:
    void setCameraHeights(float height);
};
