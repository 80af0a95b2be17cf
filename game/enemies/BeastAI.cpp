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
    c.field("target", &BeastAI::target);
    c.field("moveSpeed", &BeastAI::moveSpeed);
    c.field("rotationSpeed", &BeastAI::rotationSpeed);
    c.field("attackRange", &BeastAI::attackRange);
    c.field("chaseRange", &BeastAI::chaseRange);
    c.field("giveUpRange", &BeastAI::giveUpRange);
    c.field("attackRepeatTime", &BeastAI::attackRepeatTime);
    c.field("anim", &BeastAI::anim);
    c.field("dontComeCloserRange", &BeastAI::dontComeCloserRange);
    c.field("maxDamage", &BeastAI::maxDamage);
    c.field("minDamage", &BeastAI::minDamage);
    c.field("attack", &BeastAI::attack);
    c.field("idleAnim", &BeastAI::idleAnim);
    c.field("walkAnim", &BeastAI::walkAnim);
    c.field("attackAnim", &BeastAI::attackAnim);
    c.field("attackAnim2", &BeastAI::attackAnim2);
    c.field("hitAnim", &BeastAI::hitAnim);
    c.field("attackdelay", &BeastAI::attackdelay);
    c.field("delayBeforeJump", &BeastAI::delayBeforeJump);
    c.field("walkSound", &BeastAI::walkSound);
    c.field("audioStepLength", &BeastAI::audioStepLength);
    c.field("hitPoints", &BeastAI::hitPoints);
    c.field("detonationDelay", &BeastAI::detonationDelay);
    c.field("deadReplacement", &BeastAI::deadReplacement);
    c.field("grounded", &BeastAI::grounded);
    c.field("gravity", &BeastAI::gravity);
    c.state("scoreManager", &BeastAI::scoreManager);
    c.state("chasing", &BeastAI::chasing);
    c.state("attackTime", &BeastAI::attackTime);
    c.state("checking", &BeastAI::checking);
    c.state("isPlaying", &BeastAI::isPlaying);
    c.state("attemptToJump", &BeastAI::attemptToJump);
    c.state("myTransform", &BeastAI::myTransform);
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
            a->setWrapMode(WrapMode::Loop);
            if (AnimationState* s = a->state(attackAnim)) s->wrapMode = WrapMode::Once, s->layer = 2;
            if (AnimationState* s = a->state(hitAnim)) s->wrapMode = WrapMode::Once, s->layer = 1;
            a->stop();
        }
    ScoreManager* sm = nullptr;
    if (SceneObject* tagged = world().findWithTag("ScoreManager")) sm = tagged->getComponent<ScoreManager>();
    if (!sm) sm = ScoreManager::find(world());
    scoreManager = Ref<ScoreManager>(sm);
}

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
    if (!t) return;
    float dt = world().time().fixedDeltaTime;
    float d = distanceToTarget();
    moveSpeed = d >= dontComeCloserRange ? random().range(3, 6) : 0;
    if (chasing) {
        turnTowardsFlat(object(), t->position(), static_cast<float>(rotationSpeed) * dt);
        if (d > attackRange && !attemptToJump) {
            object().setPosition(object().position() + object().forward() * (static_cast<float>(moveSpeed) * dt));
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
    if (auto* body = getComponent<RigidBody>()) body->addForce(Vec3(0, -gravity * body->mass(), 0));
    grounded = false;
}

void BeastAI::onCollisionStay(const Collision&) { grounded = true; }

Routine BeastAI::checkInDelay() {
    if (checking) co_return;
    checking = true;
    attemptToJump = true;
    co_await waitSeconds(delayBeforeJump);
    if (auto* body = getComponent<RigidBody>()) body->addRelativeForce(Vec3(0, 30000, 40000));
    crossFade(attackAnim);
    co_await waitSeconds(attackdelay);
    attemptToJump = false;
    SceneObject* t = target.get();
    if (!t || !t->activeInHierarchy() || distanceToTarget() >= 1.5f) {
        checking = false;
        co_return;
    }
    t->sendMessage(kPlayerDamage, random().range(minDamage, maxDamage), SendOptions::RequireReceiver);
    if (auto* s = getComponent<AudioSource>()) s->playOneShot(attack, s->volume > 0 ? 1.0f / s->volume : 0.0f);
    if (auto* body = getComponent<RigidBody>()) body->addRelativeForce(Vec3(0, 2000, -10000));
    checking = false;
}

Routine BeastAI::playWalkSounds() {
    isPlaying = true;
    if (auto* s = getComponent<AudioSource>(); s && !walkSound.empty()) {
        s->clip = walkSound[static_cast<std::size_t>(random().range(0, static_cast<int>(walkSound.size())))];
        s->play();
    }
    co_await waitSeconds(audioStepLength);
    isPlaying = false;
}

void BeastAI::ApplyDamage(float damage) {
    if (hitPoints <= 0) return;
    hitPoints -= damage;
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
    Vec3 v = from ? from->velocity() : Vec3(0.0f), w = from ? from->angularVelocity() : Vec3(0.0f);
    world().destroy(object());
    object().setActive(false);
    if (deadReplacement) {
        SceneObject* body = world().spawn(deadReplacement, at, facing);
        if (RigidBody* to = body ? body->getComponent<RigidBody>() : nullptr) {
            to->setVelocity(v);
            to->setAngularVelocity(w);
        }
    }
}
