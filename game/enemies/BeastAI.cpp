/*
 * The beast is steered from fixedUpdate, which turns and moves it, switches the chase on and off
 * and starts the timed routines for leaps and step sounds. Those routines report back through
 * flags: attemptToJump halts the running, while checking and isPlaying keep a second leap or step
 * from overlapping the first. Collisions set grounded for the next physics step to read. Damage
 * arrives apart from all this through ApplyDamage, which schedules Detonate; that scores the kill
 * and swaps the beast for its dead body.
 */
#include "game/enemies/BeastAI.h"

#include "engine/audio/AudioClip.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "game/enemies/FlatTurn.h"
#include "game/enemies/ScoreManager.h"

#include <algorithm>
#include <cmath>

using namespace rm;

namespace {
const MessageName kPlayerDamage("PlayerDamage");

}  // namespace

RM_DESCRIBE(BeastAI, "BeastAI") {
    c.about("A beast: a rigid body that runs at the player, crouches and leaps; dies into its dead body for 10 points.");
    c.field("target", &BeastAI::target).means("found at start: the object tagged \"Player\" (a value set here is replaced)");
    c.field("moveSpeed", &BeastAI::moveSpeed).means("running pace, m/s; drawn anew each physics step: 3 to 5, or 0 when close");
    c.field("rotationSpeed", &BeastAI::rotationSpeed).means("turn rate: each physics step it turns this x step time of the way to the player");
    c.field("attackRange", &BeastAI::attackRange).means("closer than this, metres, it stops running and tries to leap");
    c.field("chaseRange", &BeastAI::chaseRange).means("an idle beast starts the chase closer than this, metres");
    c.field("giveUpRange", &BeastAI::giveUpRange).means("the chase ends farther than this, metres");
    c.field("attackRepeatTime", &BeastAI::attackRepeatTime).means("seconds before another leap may start");
    c.field("anim", &BeastAI::anim).means("the model whose animations play");
    c.field("dontComeCloserRange", &BeastAI::dontComeCloserRange).means("closer than this, metres, it does not advance");
    c.field("maxDamage", &BeastAI::maxDamage).means("most damage of one leap");
    c.field("minDamage", &BeastAI::minDamage).means("least damage of one leap");
    c.field("attack", &BeastAI::attack).means("sound of a leap that hurts");
    c.field("idleAnim", &BeastAI::idleAnim).means("clip while idle");
    c.field("walkAnim", &BeastAI::walkAnim).means("clip while running");
    c.field("attackAnim", &BeastAI::attackAnim).means("clip of the leap: once, on layer 2");
    c.field("attackAnim2", &BeastAI::attackAnim2).means("clip while closer than attackRange");
    c.field("hitAnim", &BeastAI::hitAnim).means("set up to play once on layer 1; nothing plays it");
    c.field("attackdelay", &BeastAI::attackdelay).means("seconds from the leap to the check whether it landed within 1.5 m");
    c.field("delayBeforeJump", &BeastAI::delayBeforeJump).means("seconds from deciding to leap to the leap; it stands meanwhile");
    c.field("walkSound", &BeastAI::walkSound).means("step sounds, one drawn per step; empty: silent steps");
    c.field("audioStepLength", &BeastAI::audioStepLength).means("seconds from one step sound to the next");
    c.field("hitPoints", &BeastAI::hitPoints).means("hit points left; at 0 or less it dies");
    c.field("detonationDelay", &BeastAI::detonationDelay).means("seconds from the killing hit to its removal");
    c.field("deadReplacement", &BeastAI::deadReplacement).means("template of the dead body left in its place");
    c.field("grounded", &BeastAI::grounded).means("touching something in this physics step; cleared at its end");
    c.field("gravity", &BeastAI::gravity).means("extra downward acceleration, metres per second squared");
    c.field("scoreManager", &BeastAI::scoreManager).means("the level's score manager, found at start (a value set here is replaced)");
    c.state("chasing", &BeastAI::chasing).means("the chase is on");
    c.state("attackTime", &BeastAI::attackTime).means("game time before which no leap starts");
    c.state("checking", &BeastAI::checking).means("a leap is under way");
    c.state("isPlaying", &BeastAI::isPlaying).means("a step sound is under way");
    c.state("attemptToJump", &BeastAI::attemptToJump).means("a leap is being prepared; it does not run meanwhile");
    c.state("myTransform", &BeastAI::myTransform).means("its own object");
    // ApplyDamage invokes Detonate by this name, so the two must stay the same.
    c.method<&BeastAI::ApplyDamage>("ApplyDamage");
    c.method<&BeastAI::Detonate>("Detonate");
    c.method<&BeastAI::checkInDelay>("checkInDelay");
    c.method<&BeastAI::playWalkSounds>("playWalkSounds");
}

void BeastAI::awake() {
    myTransform = ObjectRef(object());
    if (auto* body = getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void BeastAI::start() {
    target = ObjectRef(world().findWithTag("Player"));
    if (anim)
        if (auto* a = anim->getComponent<Animation>()) {
            // Looping is set first, so the leap and hit clips can then be given their own mode.
            a->setWrapMode(WrapMode::Loop);
            if (AnimationState* s = a->state(attackAnim)) s->wrapMode = WrapMode::Once, s->layer = 2;
            if (AnimationState* s = a->state(hitAnim)) s->wrapMode = WrapMode::Once, s->layer = 1;
            a->stop();
        }
    ScoreManager* sm = nullptr;
    if (SceneObject* tagged = world().findWithTag("ScoreManager")) sm = tagged->getComponent<ScoreManager>();
    // A level without the tag, or whose tagged object lacks the component, falls back on this
    // search. If it finds none either, hits and kills simply go unscored.
    if (!sm) sm = ScoreManager::find(world());
    scoreManager = Ref<ScoreManager>(sm);
}

// Without a target this is 0, which reads as very close, so callers test the target first.
float BeastAI::distanceToTarget() const { return target ? math::distance(object().position(), target->position()) : 0.0f; }

void BeastAI::crossFade(const std::string& clip) {
    if (anim)
        if (auto* a = anim->getComponent<Animation>()) a->crossFade(clip);
}

void BeastAI::stopSound() {
    if (auto* s = getComponent<AudioSource>()) s->stop();
}

void BeastAI::fixedUpdate() {
    SceneObject* t = target.get();
    // Without a target the rest of the step is skipped, the extra gravity and the clearing of
    // grounded included.
    if (!t) return;
    float dt = world().time().fixedDeltaTime;
    float d = distanceToTarget();
    moveSpeed = d >= dontComeCloserRange ? random().range(3, 6) : 0;
    if (chasing) {
        turnTowardsFlat(object(), t->position(), static_cast<float>(rotationSpeed) * dt);
        // A leap in preparation holds the beast in place even if the player backs away beyond
        // attackRange.
        if (d > attackRange && !attemptToJump) {
            object().setPosition(object().position() + object().forward() * (static_cast<float>(moveSpeed) * dt));
            // In the air it still advances, but without the running clip or step sounds.
            if (grounded) {
                crossFade(walkAnim);
                if (!isPlaying) startRoutine(playWalkSounds());
            }
        }
        if (d > static_cast<float>(giveUpRange)) {
            chasing = false;
            stopSound();
        }
        if (d < attackRange) {
            crossFade(attackAnim2);
            // The clip above is asked for at each step in range; only the leap is held to the
            // repeat time.
            if (world().time().time > attackTime) {
                startRoutine(checkInDelay());
                attackTime = static_cast<float>(world().time().time) + static_cast<float>(attackRepeatTime);
            }
        }
    } else {
        crossFade(idleAnim);
        stopSound();
        if (d < static_cast<float>(chaseRange)) chasing = true;
    }
    // Multiplying by the mass makes the acceleration the same for any body: a gravity of 10 on a
    // mass of 80 needs 800 newtons.
    if (auto* body = getComponent<RigidBody>()) body->addForce(Vec3(0, -gravity * body->mass(), 0));
    // Contacts have to set this again before the next step, so a beast that has left the ground is
    // not taken for a running one.
    grounded = false;
}

// Any contact counts, a wall or another body as much as the floor.
void BeastAI::onCollisionStay(const Collision&) { grounded = true; }

// One leap from crouch to landing check. Each way out after the flag is set must clear checking,
// or the beast would never leap again.
Routine BeastAI::checkInDelay() {
    if (checking) co_return;
    checking = true;
    attemptToJump = true;
    co_await waitSeconds(delayBeforeJump);
    // The push follows the body's own axes, so it goes where the beast faces at this moment, not
    // where it faced when it decided. The two parts combine to 50000 newtons, and a heavier body
    // leaps less far.
    if (auto* body = getComponent<RigidBody>()) body->addRelativeForce(Vec3(0, 30000, 40000));
    crossFade(attackAnim);
    co_await waitSeconds(attackdelay);
    attemptToJump = false;
    // Looked up again, because the target may have gone during the waits.
    SceneObject* t = target.get();
    if (!t || distanceToTarget() >= 1.5f) {
        checking = false;
        co_return;
    }
    t->sendMessage(kPlayerDamage, random().range(minDamage, maxDamage), SendOptions::RequireReceiver);
    if (auto* s = getComponent<AudioSource>()) s->playOneShot(attack, s->volume > 0 ? 1.0f / s->volume : 0.0f);
    // A leap that hurts throws the beast back: the push along the same axis now has the opposite
    // sign, with a slight lift.
    if (auto* body = getComponent<RigidBody>()) body->addRelativeForce(Vec3(0, 2000, -10000));
    checking = false;
}

Routine BeastAI::playWalkSounds() {
    isPlaying = true;
    if (auto* s = getComponent<AudioSource>(); s && !walkSound.empty()) {
        // The upper end is left out, so the size itself is a fitting limit: three sounds give an
        // index of 0 to 2. The empty list is ruled out above.
        s->clip = walkSound[static_cast<std::size_t>(random().range(0, static_cast<int>(walkSound.size())))];
        s->play();
    }
    // The wait follows audioStepLength rather than the clip's length, and passes even with no
    // sound to play, which keeps fixedUpdate from starting this routine at every step.
    co_await waitSeconds(audioStepLength);
    isPlaying = false;
}

void BeastAI::ApplyDamage(float damage) {
    // Hits on a beast already out of points are ignored, so one death schedules one Detonate. A
    // hit of 30 with 20 left gives -10 and schedules it.
    if (hitPoints <= 0) return;
    hitPoints -= damage;
    // The score manager's routine is started on the beast, for the killing hit too.
    if (ScoreManager* sm = scoreManager.get()) startRoutine(sm->DrawCrosshair());
    if (hitPoints <= 0) invoke("Detonate", detonationDelay);
}

void BeastAI::Detonate() {
    // Once: a second call (a level's own, or a late deferred one) finds the beast already going.
    if (object().pendingDestroy()) return;
    world().system<RunCounters>().count("kills");
    if (ScoreManager* sm = scoreManager.get()) sm->addScore(10);
    Vec3 at = object().position();
    Quat facing = object().rotation();
    RigidBody* from = getComponent<RigidBody>();
    // Read before the beast is destroyed and switched off, so the dead body can carry on its
    // motion.
    Vec3 v = from ? from->velocity() : Vec3(0.0f), w = from ? from->angularVelocity() : Vec3(0.0f);
    world().destroy(object());
    // Switched off before the dead body appears in the same place, so the two do not push each
    // other apart.
    object().setActive(false);
    if (deadReplacement) {
        SceneObject* body = world().spawn(deadReplacement, at, facing);
        // The spawn may give nothing, or a body without physics; the motion is then dropped.
        if (RigidBody* to = body ? body->getComponent<RigidBody>() : nullptr) {
            to->setVelocity(v);
            to->setAngularVelocity(w);
        }
    }
}
