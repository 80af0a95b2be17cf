/*
 * Turns input into motion of the character capsule in fixed steps, while each frame handles
 * crouching and the weapon holder's clip. A fixed step reads the grounded flag left by the
 * previous move, works out a velocity in moveDirection, takes gravity from it, moves the capsule
 * and stores the new flag for the next step. Collider contacts feed back into that loop through
 * contactPoint and, on ladders, moveDirection. start() has to find the capsule first, because both
 * loops return without it. The crouching flag is true while the player stands, and every test of
 * it here relies on that sense.
 */
#include "game/player/FPSwalker2.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/FullVolume.h"
#include "game/player/ShortestDecimal.h"

#include <string>

using namespace rm;

// hit is the one piece of state without an entry here; each grounded step clears and refills it
// before reading it.
RM_DESCRIBE(FPSwalker2, "FPSwalker2") {
    c.about("The capsule-walking player: walk, run, crouch, jump, climb ladders; falling hurts.");
    c.field("crouchSpeed", &FPSwalker2::crouchSpeed).means("ground speed crouched, m/s");
    c.field("walkSpeed", &FPSwalker2::walkSpeed).means("ground speed walking, m/s");
    c.field("runSpeed", &FPSwalker2::runSpeed).means("ground speed running (\"Run\" held with \"w\"), m/s");
    c.field("jumpSpeed", &FPSwalker2::jumpSpeed).means("upward speed at take-off, m/s");
    c.field("climbSpeed", &FPSwalker2::climbSpeed).means("metres moved on a ladder per contact at full input (not scaled by time)");
    c.field("gravity", &FPSwalker2::gravity).means("downward acceleration, metres per second squared");
    c.field("fallingDamageThreshold", &FPSwalker2::fallingDamageThreshold).means("a fall must be deeper than this, metres, to hurt");
    c.field("fallDamageMultiplier", &FPSwalker2::fallDamageMultiplier).means("damage per metre of a fall that hurts");
    c.field("slideSpeed", &FPSwalker2::slideSpeed).means("speed of a slide, m/s");
    c.field("antiBumpFactor", &FPSwalker2::antiBumpFactor).means("downward part of the ground move, times the speed: keeps the feet on slopes and steps");
    c.field("antiBunnyHopFactor", &FPSwalker2::antiBunnyHopFactor).means("grounded physics steps with \"Jump\" released before the next jump");
    c.field("airControl", &FPSwalker2::airControl).means("the player steers in the air");
    c.field("slideWhenOverSlopeLimit", &FPSwalker2::slideWhenOverSlopeLimit).means("slide down ground steeper than the capsule's slope limit");
    c.field("slideOnTaggedObjects", &FPSwalker2::slideOnTaggedObjects).means("slide down ground tagged \"Slide\"");
    c.field("jumpAnimation", &FPSwalker2::jumpAnimation).means("plays its clip \"Jump\" at each jump");
    c.field("playerWeapons", &FPSwalker2::playerWeapons).means("the weapon holder: its clips follow the player's motion");
    c.field("fallDamage", &FPSwalker2::fallDamage).means("sound of a fall that hurts");
    c.state("moveDirection", &FPSwalker2::moveDirection).means("the capsule's velocity, m/s, kept between physics steps");
    c.state("grounded", &FPSwalker2::grounded).means("the last move ended on the ground");
    c.state("controller", &FPSwalker2::controller).means("the player's character capsule, taken at start");
    c.state("speed", &FPSwalker2::speed).means("ground speed chosen in the last grounded step, m/s");
    c.state("fallStartLevel", &FPSwalker2::fallStartLevel).means("height at which the present fall began");
    c.state("falling", &FPSwalker2::falling).means("airborne since the last grounded step");
    c.state("slideLimit", &FPSwalker2::slideLimit).means("steepest ground, degrees, that is not too steep");
    c.state("rayDistance", &FPSwalker2::rayDistance).means("length of the ground ray, metres");
    c.state("contactPoint", &FPSwalker2::contactPoint).means("where the capsule last touched a collider");
    c.state("playerControl", &FPSwalker2::playerControl).means("set once grounded; air control needs it");
    c.state("limitDiagonalSpeed", &FPSwalker2::limitDiagonalSpeed).means("diagonal input is no faster than straight input");
    c.state("jumpTimer", &FPSwalker2::jumpTimer).means("grounded steps with \"Jump\" released since the last jump");
    c.state("mainCamera", &FPSwalker2::mainCamera).means("the camera tagged \"MainCamera\", lowered when crouching");
    c.state("weaponCamera", &FPSwalker2::weaponCamera).means("the camera tagged \"WeaponCamera\", lowered when crouching");
    c.state("standartCamHeight", &FPSwalker2::standartCamHeight).means("local height of both cameras standing");
    c.state("crouchingCamHeight", &FPSwalker2::crouchingCamHeight).means("local height of both cameras crouched");
    c.state("crouching", &FPSwalker2::crouching).means("true while standing, false while crouched");
    c.state("canSprint", &FPSwalker2::canSprint).means("running is allowed");
    c.method<&FPSwalker2::FallingDamageAlert>("FallingDamageAlert");
    c.method<&FPSwalker2::Crouch>("Crouch");
    c.method<&FPSwalker2::Sprinting>("Sprinting");
    c.method<&FPSwalker2::normalSpeed>("normalSpeed");
}

namespace {

const MessageName kPlayerDamage("PlayerDamage");

struct Pickup {
    const char* tag;
    MessageName message;
};
// Each row pairs the tag of a weapon lying in the level with the message its pick-up sends to the
// weapon holder, so a new weapon needs a row here and a receiver there.
const Pickup kPickups[] = {{"Rifle", MessageName("PickupRifle")},
                           {"Launcher", MessageName("PickupLauncher")},
                           {"Pistol", MessageName("PickupPistol")},
                           {"Sniper", MessageName("PickupSniper")}};

// About 1 / sqrt(2): full input on both axes has length 1.414, and 1.414 * 0.7071 brings it back
// to 1.
constexpr float kDiagonalFactor = 0.7071f;
const Vec3 kUp(0, 1, 0);
const Vec3 kDown(0, -1, 0);

}  // namespace

void FPSwalker2::start() {
    controller = Ref<CharacterCapsule>(getComponent<CharacterCapsule>());
    if (SceneObject* cam = world().findWithTag("MainCamera")) mainCamera = ObjectRef(cam);
    if (SceneObject* cam = world().findWithTag("WeaponCamera")) weaponCamera = ObjectRef(cam);
    speed = walkSpeed;
    crouching = true;
    // Starting with the count already full lets the first jump happen without a released step
    // before it.
    jumpTimer = antiBunnyHopFactor;
    if (CharacterCapsule* cap = controller.get()) {
        // Measured once, at standing height: a height of 2 and a radius of 0.4 give 1.4 metres.
        // Crouching leaves the object's position at the same height above the feet, so the length
        // still fits.
        rayDistance = cap->height() * 0.5f + cap->radius();
        // The small margin makes ground exactly at the capsule's limit count as too steep: a limit
        // of 45 gives 44.9.
        slideLimit = cap->slopeLimit() - 0.1f;
    } else {
        log().error("FPSwalker2 on '" + object().path() + "': the object has no CharacterCapsule; the player cannot move");
    }
    // The clip is chosen again every frame and may stay the same for long, so it has to loop
    // rather than run out.
    if (playerWeapons)
        if (auto* anim = playerWeapons->getComponent<Animation>()) anim->setWrapMode(WrapMode::Loop);
}

// The order matters: landing is judged before the new velocity is chosen, a jump overrides the
// ground move, and gravity and the move come last for both branches.
void FPSwalker2::fixedUpdate() {
    CharacterCapsule* cap = controller.get();
    if (!cap) return;
    Input& in = input();
    float dt = world().time().deltaTime;
    SceneObject& me = object();
    float h = in.getAxis("Horizontal");
    float v = in.getAxis("Vertical");
    float f = (h != 0 && v != 0 && limitDiagonalSpeed) ? kDiagonalFactor : 1.0f;

    if (grounded) {
        PhysicsWorld& physics = PhysicsWorld::of(world());
        // The ray from the middle of the capsule finds the ground under it; off an edge, the ray
        // from above the last contact finds the ground the capsule is resting on.
        hit = RaycastHit{};
        if (!physics.rayCast(me.position(), kDown, hit, rayDistance)) {
            hit = RaycastHit{};
            physics.rayCast(contactPoint + kUp, kDown, hit);
        }
        bool tooSteep = math::angle(hit.normal, kUp) > slideLimit;

        // Runs once per landing. With a start level of 25, a landing at 12 and a threshold of 10,
        // 12 is below 15 and a fall of 13 is reported; a fall of exactly 10 does no harm.
        if (falling) {
            falling = false;
            float height = me.position().y;
            if (height < fallStartLevel - fallingDamageThreshold) FallingDamageAlert(fallStartLevel - height);
        }

        // The speed changes only on the ground, so air control goes on with the speed the player
        // had at take-off.
        if (!crouching) speed = crouchSpeed;
        else if (in.getButton("Run") && in.getKey("w") && canSprint) speed = runSpeed;
        else speed = walkSpeed;

        Collider* ground = hit.collider.get();
        bool slide = (tooSteep && slideWhenOverSlopeLimit) ||
                     (slideOnTaggedObjects && ground && ground->object().compareTag("Slide"));
        // On a 30 degree slope with normal (0.5, 0.866, 0) this gives (0.433, -0.25, 0), of length
        // 0.5. The length shrinks to 0 on level ground, hence the check before normalizing.
        Vec3 downhill = kDown - hit.normal * math::dot(kDown, hit.normal);
        if (slide && math::length(downhill) > 1e-4f) {
            moveDirection = math::normalized(downhill) * slideSpeed;
        } else {
            // The local input is turned to the player's facing. Walking straight ahead at 6 m/s
            // with a factor of 0.75 gives 6 forward and 4.5 down.
            moveDirection = me.transformDirection(Vec3(h * f, -antiBumpFactor, v * f)) * speed;
        }
        // Set at the first ground contact, so a player who starts in mid-air cannot steer before
        // landing.
        playerControl = true;

        // Only grounded steps with the button up are counted, so holding "Jump" through a landing
        // does not jump again. With a factor of 1, a single released step is enough.
        if (!in.getButton("Jump")) {
            ++jumpTimer;
        } else if (jumpTimer >= antiBunnyHopFactor) {
            // Replaces the downward push of the ground move, which would otherwise hold the player
            // down; the sideways part stays as the run-up.
            moveDirection.y = jumpSpeed;
            if (jumpAnimation)
                if (auto* anim = jumpAnimation->getComponent<Animation>()) anim->play("Jump");
            jumpTimer = 0;
        }
    } else {
        // The level is taken in the first airborne step and then kept, so the peak of a jump adds
        // nothing to the fall distance.
        if (!falling) {
            falling = true;
            fallStartLevel = me.position().y;
        }
        // The vertical part is carried over, since replacing it would wipe out the fall speed
        // gravity has built up.
        if (airControl && playerControl)
            moveDirection = me.transformDirection(Vec3(h * speed * f, moveDirection.y, v * speed * f));
    }

    // The step length enters twice, once for the change in speed and once for the distance moved:
    // at 20 and 0.02 s, each step adds 0.4 m/s downward.
    moveDirection.y -= gravity * dt;
    grounded = (cap->move(moveDirection * dt) & CollisionFlags::Below) != 0;
}

void FPSwalker2::update() {
    CharacterCapsule* cap = controller.get();
    if (input().getButtonDown("Crouch") && cap) {
        if (crouching) {
            // Half the height with the centre 0.5 lower keeps the feet in place: they are at -1
            // standing (0 - 2 / 2) and at -1 crouched (-0.5 - 1 / 2).
            cap->resize(1, cap->radius(), Vec3(0, -0.5f, 0));
            setCameraHeights(crouchingCamHeight);
            crouching = false;
            return;  // the weapon holder keeps its clip in the frame of crouching
        }
        Crouch();
    }
    if (!cap || !playerWeapons) return;
    auto* anim = playerWeapons->getComponent<Animation>();
    if (!anim) return;
    bool onGround = cap->isGrounded();
    float s = math::length(cap->velocity());
    bool aiming = input().getButton("Fire2");
    // The bands are fixed numbers around the default speeds of 3, 6 and 10, not read from the
    // fields. A walkSpeed of 8 would fall between them and show "Idle", so change both together.
    // Airborne players also get "Idle".
    const char* clip = "Idle";
    if (onGround && s > 5 && s < 7 && !aiming) clip = "Walk";
    else if (onGround && s > 9 && s < 11) clip = "Run";
    else if (onGround && s > 2 && s < 4 && aiming) clip = "CrouchAim";
    anim->crossFade(clip);
}

// Stands the player up again. The capsule is resized first, and the cameras and the flag follow
// only if that succeeds, so the three stay in agreement.
void FPSwalker2::Crouch() {
    CharacterCapsule* cap = controller.get();
    if (!cap) return;
    // A ceiling too low to stand under keeps the player crouched.
    if (!cap->resize(2, cap->radius(), Vec3(0.0f))) return;
    setCameraHeights(standartCamHeight);
    crouching = true;
}

void FPSwalker2::setCameraHeights(float height) {
    for (const ObjectRef* cam : {&mainCamera, &weaponCamera}) {
        if (!*cam) continue;
        // Only the height is replaced; each camera keeps its own sideways and forward offset.
        Vec3 p = (*cam)->localPosition();
        p.y = height;
        (*cam)->setLocalPosition(p);
    }
}

void FPSwalker2::onControllerColliderHit(const ControllerColliderHit& touched) {
    // Stored before the object is checked, because the second ground ray in fixedUpdate() needs
    // the point whatever was touched.
    contactPoint = touched.point;
    SceneObject* other = touched.object;
    if (!other) return;
    SceneObject& me = object();
    float v = input().getAxis("Vertical");
    if (other->compareTag("ladder") && v != 0) {
        // The whole climb vector at once, not scaled by the step: climbSpeed is the rung's size.
        float h = input().getAxis("Horizontal");
        // Also kept as the velocity, so the next airborne step without air control continues from
        // the climb instead of from an old fall.
        moveDirection = me.transformDirection(Vec3(h, v, 0)) * climbSpeed;
        me.setPosition(me.position() + moveDirection);
    }
    for (const Pickup& p : kPickups) {
        // A destroyed weapon can still be touched while its removal is pending; without this check
        // it would be handed over twice.
        if (!other->compareTag(p.tag) || other->pendingDestroy()) continue;
        world().destroy(*other);
        if (playerWeapons) playerWeapons->sendMessage(p.message, {}, SendOptions::RequireReceiver);
    }
}

// The whole fall counts, not just the part beyond the threshold: 13 metres at a multiplier of 5
// send 65 points of damage.
void FPSwalker2::FallingDamageAlert(float fallDistance) {
    log().info("Ouch! Fell " + player::shortestDecimal(fallDistance) + " units!");
    player::playAtFullVolume(object(), fallDamage);
    object().broadcastMessage(kPlayerDamage, fallDamageMultiplier * fallDistance, SendOptions::RequireReceiver);
}
