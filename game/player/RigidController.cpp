/*
 * Steers the player's rigid body in the physics steps, and handles posture, camera height and
 * weapon clips once a frame. The contact callbacks set `grounded` and `onLadder`; fixedUpdate()
 * picks ground, ladder or air movement from them and then clears them for the next contacts. The
 * posture in `state` is changed by update() and read by both, and a jump pressed in a frame
 * without a step travels to fixedUpdate() through `jumpPending_`. awake() has to run first, since
 * it finds the body, capsule and cameras the rest works on. A hard landing leaves here as a damage
 * message.
 */
#include "game/player/RigidController.h"

#include "engine/animation/Animation.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/player/ShortestDecimal.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(RigidController, "RigidController") {
    c.about("The rigid-body player: walks, runs, jumps, crouches, lies prone, climbs \"Ladder\" volumes; hard landings hurt.");
    c.field("proneSpeed", &RigidController::proneSpeed).means("ground speed lying prone, m/s");
    c.field("crouchSpeed", &RigidController::crouchSpeed).means("ground speed crouched, m/s");
    c.field("walkSpeed", &RigidController::walkSpeed).means("ground speed walking, m/s");
    c.field("runSpeed", &RigidController::runSpeed).means("ground speed running (\"Run\" held with \"w\"), m/s");
    c.field("runSkillLevel", &RigidController::runSkillLevel).means("added to runSpeed");
    c.field("gravitySkillLevel", &RigidController::gravitySkillLevel).means("taken off gravity");
    c.field("fallDamageMultiplier", &RigidController::fallDamageMultiplier).means("damage per m/s of a landing faster than 25 m/s");
    c.field("fallAnimGO", &RigidController::fallAnimGO).means("plays its clip \"Fall\" on landing");
    c.field("inAirControl", &RigidController::inAirControl).means("velocity change per physics step per unit of input in the air, m/s");
    c.field("gravity", &RigidController::gravity).means("downward acceleration, metres per second squared (the body's own gravity is off)");
    c.field("maxVelocityChange", &RigidController::maxVelocityChange).means("largest change of each velocity part per physics step, m/s");
    c.field("canJump", &RigidController::canJump).means("jumping is allowed");
    c.field("jumpHeight", &RigidController::jumpHeight).means("height of a jump, metres");
    c.field("playerWeapons", &RigidController::playerWeapons).means("the weapon holder: its clips follow the player's motion");
    c.field("grounded", &RigidController::grounded).means("on the ground in this physics step; the footsteps read it");
    c.field("proneHeight", &RigidController::proneHeight).means("local camera height lying prone, the lowest");
    c.field("moveSpeed", &RigidController::moveSpeed).means("rate at which the camera rises to standing height; also speeds the prone lowering");
    c.field("targetVelocity", &RigidController::targetVelocity).means("the velocity aimed at in the last physics step");
    c.field("onLadder", &RigidController::onLadder).means("inside a \"Ladder\" volume in this physics step");
    c.field("climbSpeed", &RigidController::climbSpeed).means("climbing speed at full input, m/s");
    c.field("canClimb", &RigidController::canClimb).means("climbing, since \"Use\" was pressed on a ladder");
    // The posture is a field a level may set, under its own name. A dump keeps a component's state
    // under the key "state", which the posture's name would collide with; so the walker keeps no
    // such state: its inner values are fields too, those found on waking replaced when it wakes.
    c.field("state", &RigidController::state).means("posture: 0 standing, 1 crouched, 2 prone");
    c.field("speed", &RigidController::speed).means("ground speed of the present posture, m/s; set in every grounded physics step");
    c.field("limitDiagonalSpeed", &RigidController::limitDiagonalSpeed).means("diagonal input is no faster than straight input");
    c.field("normalHeight", &RigidController::normalHeight).means("local camera height standing");
    c.field("crouchHeight", &RigidController::crouchHeight).means("local camera height crouched");
    c.field("crouchingHeight", &RigidController::crouchingHeight).means("a tenth of the camera's crouching speed, m/s");
    c.field("rayDistance", &RigidController::rayDistance).means("length of the ground ray, metres; worked out from the capsule on waking");
    c.field("mainCamera", &RigidController::mainCamera).means("the camera tagged \"MainCamera\", found on waking");
    c.field("weaponCamera", &RigidController::weaponCamera).means("the camera tagged \"WeaponCamera\", found on waking");
    c.field("capsule", &RigidController::capsule).means("the player's capsule collider, found on waking");
    c.field("body", &RigidController::body).means("the player's rigid body, found on waking");
    c.method<&RigidController::HitJumpPad>("HitJumpPad");
}

namespace {

const MessageName kPlayerDamage("PlayerDamage");
// Input of (1, 1) has a length of about 1.414; times 0.7071 it is back to 1, the length of
// straight input.
constexpr float kDiagonalFactor = 0.7071f;
const Vec3 kUp(0, 1, 0);
// Surface angles are judged to a thousandth of a degree: a slope built at exactly 30 degrees
// measures a hair above it in floats, and must still count as 30.
constexpr float kAngleSlack = 1e-3f;

// Each part of a velocity change clamped to +-limit.
Vec3 clampEach(Vec3 v, float limit) {
    // Clamping the parts separately can turn the vector: (20, 0, 5) with a limit of 10 becomes
    // (10, 0, 5).
    return {math::clamp(v.x, -limit, limit), math::clamp(v.y, -limit, limit), math::clamp(v.z, -limit, limit)};
}

}  // namespace

void RigidController::awake() {
    const std::string where = "RigidController on '" + object().path() + "': ";
    body = Ref<RigidBody>(getComponent<RigidBody>());
    if (RigidBody* b = body.get()) {
        // Rotation is frozen so that contacts cannot topple the upright capsule, and the body's
        // own gravity is off because fixedUpdate() applies its own; leaving it on would pull
        // twice.
        b->setFreezeRotation(true);
        b->setUseGravity(false);
    } else {
        log().error(where + "the object has no RigidBody; the player cannot move");
    }
    capsule = Ref<CapsuleCollider>(getComponent<CapsuleCollider>());
    // A height of 2 and a radius of 0.5 give 1.5. On a slope the ground straight below the centre
    // lies deeper than half the height, so half the height alone would miss it. The length is not
    // worked out again when the posture changes, and the ray is cast only while standing.
    if (CapsuleCollider* cap = capsule.get()) rayDistance = cap->height() * 0.5f + cap->radius();
    else log().error(where + "the object has no CapsuleCollider; the postures keep the player's shape");
    mainCamera = ObjectRef(world().findWithTag("MainCamera"));
    if (!mainCamera) log().error(where + "no object is tagged MainCamera; the view keeps its height");
    weaponCamera = ObjectRef(world().findWithTag("WeaponCamera"));
    if (!weaponCamera) log().error(where + "no object is tagged WeaponCamera; the weapon view keeps its height");
    if (playerWeapons)
        if (auto* anim = playerWeapons->getComponent<Animation>()) anim->setWrapMode(WrapMode::Loop);
}

// The take-off speed that gravity uses up at `jumpHeight`: with the defaults, the root of 2 * 2 *
// 20 = 80, about 8.9 m/s. `gravitySkillLevel` is not part of it, so a level of 4 lowers the pull
// to 16 and the same take-off reaches about 80 / 32 = 2.5 metres.
float RigidController::CalculateJumpVerticalSpeed() const { return std::sqrt(2 * jumpHeight * gravity); }

void RigidController::HitJumpPad(float velocity) {
    if (RigidBody* b = body.get()) b->setVelocity(b->velocity() + Vec3(0, 0, velocity));
}

void RigidController::Accelerate(float accelerateY, float accelerateZ) {
    // Makes the next step use the air branch, unless a contact grounds the player first; the
    // ground branch would steer the gained speed back to the walking target.
    grounded = false;
    if (RigidBody* b = body.get()) b->addRelativeForce({0, accelerateY, accelerateZ});
}

void RigidController::fixedUpdate() {
    RigidBody* b = body.get();
    if (!b) return;
    Input& in = input();
    SceneObject& me = object();
    // Read once before any force is added, so the velocity changes and the jumps below all start
    // from the speed the step began with.
    Vec3 u = b->velocity();
    // Tells update() that a step of this frame has already seen the frame's button presses.
    lastStepFrame_ = world().time().frameCount;
    const bool jump = in.getButtonDown("Jump") || jumpPending_;
    // Cleared whether or not the jump can happen, so a press made in the air is not saved up for
    // the landing.
    jumpPending_ = false;
    float h = in.getAxis("Horizontal");
    float v = in.getAxis("Vertical");
    float f = (h != 0 && v != 0 && limitDiagonalSpeed) ? kDiagonalFactor : 1.0f;

    if (grounded) {
        if (state == 0 && capsule) {
            // `hit` is a field and would otherwise still hold the previous step's result.
            hit = RaycastHit{};
            if (PhysicsWorld::of(world()).rayCast(me.position(), Vec3(0, -1, 0), hit, rayDistance) &&
                math::angle(hit.normal, kUp) > 30 + kAngleSlack)
                b->addRelativeForce({0, -500, 0});
        }
        // `speed` was chosen at the end of an earlier grounded step, so a change of posture or of
        // "Run" reaches the movement one grounded step later.
        targetVelocity = me.transformDirection(Vec3(h * f, 0, v * f)) * speed;
        // The limit spreads large changes over several steps: from rest, a walk at 8 is reached in
        // one step, while a run at 20 needs two changes of 10.
        Vec3 change = clampEach(targetVelocity - u, maxVelocityChange);
        // The vertical speed is left to gravity and to the jumps; steering it to the target's 0
        // would brake them.
        change.y = 0;
        b->addForce(change, ForceMode::VelocityChange);
        // Standing only: for a crouched or prone player the same press raises the posture in
        // update().
        if (canJump && jump && state == 0) b->setVelocity({u.x, CalculateJumpVerticalSpeed(), u.z});
        // The hop onto a ladder.
        if (in.getButton("Use") && onLadder) {
            // Climbing starts here alone, on the ground. The upward speed lifts the player off the
            // floor, since the ladder branch is reached only when `grounded` is false.
            canClimb = true;
            b->setVelocity({u.x, CalculateJumpVerticalSpeed(), u.z});
        }
        if (state == 2) speed = proneSpeed;
        else if (state == 1) speed = crouchSpeed;
        else if (in.getButton("Run") && in.getKey("w")) speed = runSpeed + runSkillLevel;
        else speed = walkSpeed;
    } else if (onLadder && canClimb) {
        // With no vertical input the target is zero, so the player hangs still instead of sliding
        // down. Full input climbs at 10 m/s by default, or about 7.07 with sideways input held as
        // well.
        targetVelocity = me.transformDirection(Vec3(0, v * f * climbSpeed, 0));
        Vec3 change = clampEach(targetVelocity - u, maxVelocityChange);
        change.z = 0;
        b->addForce(change, ForceMode::VelocityChange);
    } else {
        // Added to the velocity in each step without comparing it to a target, so the speed keeps
        // growing while the input is held: at 0.1 per step, ten steps add 1 m/s.
        targetVelocity = me.transformDirection(Vec3(h, 0, v)) * inAirControl;
        b->addForce(targetVelocity, ForceMode::VelocityChange);
    }

    // Leaving the volume ends the climb; coming back needs "Use" from the ground again.
    if (!onLadder) canClimb = false;
    if (onLadder && canClimb) {
        // No gravity while climbing.
        grounded = false;
        // Both exits clear the contact flags. Left set, they would keep the player grounded after
        // walking off an edge.
        groundContact_ = false;
        onLadder = false;
        return;
    }
    // Multiplied by the mass so that the acceleration is the same for any body: 20 with the
    // defaults, 16 with a skill level of 4.
    b->addForce({0, (gravitySkillLevel - gravity) * b->mass(), 0});
    grounded = false;
    groundContact_ = false;
    onLadder = false;
}

bool RigidController::groundedBy(const Collision& collision) {
    // One upward-facing point is enough, so a player touching a wall and the floor is grounded; a
    // collision without contacts is not ground. The slack keeps a slope built at exactly 45
    // degrees out, even if floats measure it a hair below.
    for (const ContactPoint& p : collision.contacts)
        if (math::angle(p.normal, kUp) < 45 - kAngleSlack) return true;
    return false;
}

void RigidController::onCollisionStay(const Collision& collision) {
    // `groundContact_` is kept apart from `grounded` because onTriggerStay() may clear the latter
    // and needs to know whether a floor has reported.
    if (groundedBy(collision)) grounded = groundContact_ = true;
}

void RigidController::onTriggerStay(Collider& other) {
    if (!other.object().compareTag("Ladder")) return;
    onLadder = true;
    // The floor under a player who stands in the volume still holds them up, whichever of the two
    // reports first in the step: otherwise a ladder made after the floor could never be climbed,
    // as "Use" starts the climb only from the ground.
    if (!groundContact_) grounded = false;
}

void RigidController::onCollisionEnter(const Collision& collision) {
    // A collision is passed over if a ground contact has already reported in this step.
    if (grounded) return;
    if (fallAnimGO)
        if (auto* anim = fallAnimGO->getComponent<Animation>()) anim->crossFadeQueued("Fall", 0.3f, QueueMode::PlayNow);
    float impact = collision.relativeSpeed();
    // The whole impact counts, not just the part above 25: 30 m/s with a multiplier of 2 gives 60,
    // while exactly 25 gives nothing.
    if (impact > 25) {
        float damage = impact * static_cast<float>(fallDamageMultiplier);
        log().info("FallDamage" + player::shortestDecimal(damage));
        object().sendMessage(kPlayerDamage, damage, SendOptions::DontRequireReceiver);
    }
}

void RigidController::update() {
    Input& in = input();
    // Read before this frame's posture change, as a step in this frame would have: a "Jump" that
    // stands a crouched player up is no take-off.
    if (in.getButtonDown("Jump") && state == 0 && lastStepFrame_ != world().time().frameCount) jumpPending_ = true;
    float s = body ? math::length(body->velocity()) : 0.0f;

    if (playerWeapons)
        if (auto* anim = playerWeapons->getComponent<Animation>()) {
            bool aiming = in.getButton("Fire2");
            // Speeds outside the bands below keep this clip, as does being off the ground. With
            // the default speeds, 6 to 10 without aiming is "Walk", above 18 is "Run", and 1 to 3
            // while aiming is "CrouchAim"; 12 stays idle.
            const char* clip = "IdleAnim";
            if (grounded) {
                if (s > walkSpeed - 2 && s < walkSpeed + 2 && !aiming) clip = "Walk";
                else if (s > runSpeed - 2) clip = "Run";
                else if (s > crouchSpeed - 1 && s < crouchSpeed + 1 && aiming) clip = "CrouchAim";
            }
            anim->crossFade(clip);
        }

    // Takes back the overshoot that the standing and prone moves of applyPosture() may have left
    // in the last frame.
    if (mainCamera) setCameraHeight(math::clamp(cameraHeight(), proneHeight, normalHeight));

    if (in.getButtonDown("Crouch")) {
        // From prone this goes to crouched, not to standing.
        state = state == 1 ? 0 : 1;
        applyPosture();
    } else {
        // Applied before the jump is looked at, so a posture changed by "Jump" or "GoProne" shows
        // from the next frame on.
        applyPosture();
        bool jump = in.getButtonDown("Jump");
        if (state == 1 && jump) state = 0;
        else if (state == 2 && jump) state = 1;
    }
    if (in.getButtonDown("GoProne")) state = state == 2 ? 0 : 2;
}

void RigidController::applyPosture() {
    float dt = world().time().deltaTime;
    CapsuleCollider* cap = capsule.get();
    float y = cameraHeight();
    switch (state) {
        case 0:
            if (cap) {
                cap->setDirection(1);
                // Standing, the capsule spans -1 to 1 around the player's origin.
                cap->setHeight(2);
                cap->setCentre(Vec3(0.0f));
            }
            if (y < normalHeight) setCameraHeight(y + moveSpeed * dt);
            break;
        case 1: {
            if (cap) {
                cap->setDirection(1);
                // Shorter by 0.5 and lowered by 0.25, it spans -1 to 0.5: the feet stay where they
                // were and only the head comes down. Without the shift the player would hang above
                // the floor and drop.
                cap->setHeight(1.5f);
                cap->setCentre({0, -0.25f, 0});
            }
            // With the default 0.3 this is 3 m/s, so the way from 0.5 down to -0.2 takes about
            // 0.23 seconds. The min and max below stop the camera exactly at the crouched height,
            // whichever side it comes from.
            float rate = crouchingHeight / 0.1f;
            if (y > crouchHeight) setCameraHeight(std::max(crouchHeight, y - rate * dt));
            else if (y < crouchHeight) setCameraHeight(std::min(crouchHeight, y + rate * dt));
            break;
        }
        default: {
            if (cap) {
                cap->setDirection(2);  // lying along the player's forward axis
                cap->setHeight(0.5f);
                // The lying capsule is as thick as its radius on each side, so a radius of 0.5
                // puts its underside at -1 again.
                cap->setCentre({0, -0.5f, 0});
            }
            float s = body ? math::length(body->velocity()) : 0.0f;
            // Sinks only because `proneHeight` is negative: with the defaults a resting player's
            // camera goes down at 0.7 * 2 = 1.4 m/s, and faster while the body moves.
            if (y > proneHeight) setCameraHeight(y + proneHeight * dt * (moveSpeed + s));
            break;
        }
    }
}

float RigidController::cameraHeight() const { return mainCamera ? mainCamera->localPosition().y : 0.0f; }

void RigidController::setCameraHeight(float y) {
    // Both cameras get the same height, worked out from the main one, so the weapon view stays
    // level with the world view.
    for (const ObjectRef* cam : {&mainCamera, &weaponCamera}) {
        if (!*cam) continue;
        Vec3 p = (*cam)->localPosition();
        if (p.y == y) continue;
        p.y = y;
        (*cam)->setLocalPosition(p);
    }
}

void RigidController::onGUI() {
    // The hint shows inside a ladder volume until the climb begins.
    if (!onLadder || canClimb) return;
    Gui& gui = world().system<Gui>();
    auto W = static_cast<float>(gui.screenWidth());
    auto H = static_cast<float>(gui.screenHeight());
    // PlayerDamageNew sets its own skin on the same GUI, so the skin is reset before this label is
    // drawn.
    gui.setSkin(nullptr);
    gui.label({W - W / 1.7f, H - H / 1.4f, 800, 100}, "Press key >>E<< to Climb");
}
