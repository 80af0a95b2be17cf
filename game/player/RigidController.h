#pragma once
// The player's body as a rigid body: an upright capsule collider that the walker steers by
// changing the body's velocity in every physics step. It walks, runs, jumps, crouches and lies
// prone (three postures that reshape the collider and lower the camera), climbs trigger volumes
// tagged "Ladder" once "Use" is pressed in them, pushes the player down steep ground, and turns a
// hard landing into damage. `grounded` is what the rigid-body footsteps read.
//
// The order inside a physics step: the walker's physics-step entry reads `grounded` and `onLadder`
// as the contacts of the previous step left them, clears both at its end, and the contacts of the
// coming step set them again.
//
// Decisions of ours:
// - A "Ladder" volume clears `grounded` only when no contact of the same step grounds the player,
//   so standing in the volume counts as standing whether the volume or the floor reports first.
// - A player object without a capsule collider keeps its shape (no posture changes) and without
//   a rigid body does not move; cameras not found by their tags are not moved. Each says so once in
//   the log when the object wakes.
// - The landing damage is written in the shortest decimal form that reads back as the same number
//   ("FallDamage60"); it reaches the health as the nearest whole number.
// - The postures re-apply the collider's values every frame, as the game always did; a collider
//   that already has them is left alone, so an unchanged posture rebuilds nothing.
// - Surface angles are judged to a thousandth of a degree, so ground built at exactly 30 degrees
//   gets no push as the float normal would otherwise say it is a hair steeper.
// - `state` (the posture) is a field a level may set (a player that starts crouched or prone),
//   dumped under its own name. A dump keeps a component's own state under the key "state", which
//   would collide with it, so the walker's inner values are fields as well; those it finds when it
//   wakes (cameras, capsule, body, ray length) replace whatever a scene set.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>

namespace rm {
class CapsuleCollider;
class RigidBody;
}  // namespace rm

class RigidController : public rm::Component {
    RM_COMPONENT_CLASS(RigidController)
public:
    float proneSpeed = 1;
    float crouchSpeed = 2;
    float walkSpeed = 8;
    float runSpeed = 20;
    float runSkillLevel = 0;
    float gravitySkillLevel = 0;
    int fallDamageMultiplier = 2;
    rm::ObjectRef fallAnimGO;
    float inAirControl = 0.1f;
    float gravity = 20;
    float maxVelocityChange = 10;
    bool canJump = true;
    float jumpHeight = 2;
    rm::ObjectRef playerWeapons;
    bool grounded = false;
    float proneHeight = -0.7f;
    int state = 0;  // 0 standing, 1 crouched, 2 prone
    float moveSpeed = 2;
    rm::Vec3 targetVelocity{0.0f};
    bool onLadder = false;
    float climbSpeed = 10;
    bool canClimb = false;

    // State.
    float speed = 10;
    bool limitDiagonalSpeed = true;
    float normalHeight = 0.5f;
    float crouchHeight = -0.2f;
    float crouchingHeight = 0.3f;
    rm::RaycastHit hit;
    float rayDistance = 0;
    rm::ObjectRef mainCamera;
    rm::ObjectRef weaponCamera;
    rm::Ref<rm::CapsuleCollider> capsule;
    rm::Ref<rm::RigidBody> body;

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onGUI() override;
    void onCollisionEnter(const rm::Collision& collision) override;
    void onCollisionStay(const rm::Collision& collision) override;
    void onTriggerStay(rm::Collider& other) override;

    // Whether a contact holds the player up: one of its points faces within 45 degrees of up.
    static bool groundedBy(const rm::Collision& collision);

    float CalculateJumpVerticalSpeed() const;
    void HitJumpPad(float velocity);
    void Accelerate(float accelerateY, float accelerateZ);

private:
    // A "Jump" pressed in a frame that ran no physics step is kept for the next step: the steps
    // and the frames do not line up (50 steps against 60 frames a second), and a press read only
    // inside the steps would be lost in one frame of six.
    bool jumpPending_ = false;
    bool groundContact_ = false;  // a contact of this step has grounded the player
    std::uint64_t lastStepFrame_ = ~std::uint64_t{0};

    void applyPosture();  // the collider and the camera of the present posture
    void setCameraHeight(float y);
    float cameraHeight() const;
};
