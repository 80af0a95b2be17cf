#include "game/enemies/AI.h"

#include "engine/audio/AudioClip.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/enemies/FlatTurn.h"

#include <algorithm>
#include <cmath>

using namespace rm;

namespace {
const MessageName kPlayerDamage("PlayerDamage");
}

RM_DESCRIBE(AI, "AI") {
    c.about("A simple chaser: walks at the player when near, stands off, strikes at a fixed rate while close.");
    c.field("target", &AI::target);
    c.field("moveSpeed", &AI::moveSpeed);
    c.field("rotationSpeed", &AI::rotationSpeed);
    c.field("attackRange", &AI::attackRange);
    c.field("chaseRange", &AI::chaseRange);
    c.field("giveUpRange", &AI::giveUpRange);
    c.field("attackRepeatTime", &AI::attackRepeatTime);
    c.field("anim", &AI::anim);
    c.field("maximumHitPoints", &AI::maximumHitPoints);
    c.field("attack", &AI::attack);
    c.field("idleAnim", &AI::idleAnim);
    c.field("walkAnim", &AI::walkAnim);
    c.field("attackAnim", &AI::attackAnim);
    c.field("dontComeCloserRange", &AI::dontComeCloserRange);
    c.state("chasing", &AI::chasing);
    c.state("attackTime", &AI::attackTime);
    c.state("myTransform", &AI::myTransform);
}

void AI::awake() {
    myTransform = ObjectRef(object());
    if (anim)
        if (auto* a = anim->getComponent<Animation>()) {
            a->setWrapMode(WrapMode::Loop);
            if (AnimationState* s = a->state(attackAnim)) s->wrapMode = WrapMode::Once, s->layer = 2;
            a->stop();
        }
}

void AI::start() { target = ObjectRef(world().findWithTag("Player")); }

void AI::playIdle() {
    if (!anim) return;
    if (auto* a = anim->getComponent<Animation>()) {
        if (AnimationState* s = a->state(idleAnim)) s->speed = 0.4f;
        a->crossFade(idleAnim);
    }
}

void AI::update() {
    SceneObject* t = target.get();
    if (!t) return;
    float dt = world().time().deltaTime;
    SceneObject& self = object();
    float d = math::distance(self.position(), t->position());
    Animation* a = anim ? anim->getComponent<Animation>() : nullptr;
    if (d >= static_cast<float>(dontComeCloserRange)) {
        moveSpeed = random().range(4, 6);
        if (a) a->crossFade(walkAnim);
    } else {
        moveSpeed = 0;
        playIdle();
    }
    if (chasing) {
        self.setPosition(self.position() + self.forward() * (static_cast<float>(moveSpeed) * dt));
        turnTowardsFlat(self, t->position(), static_cast<float>(rotationSpeed) * dt);
        if (d > static_cast<float>(giveUpRange)) chasing = false;
        if (d < static_cast<float>(attackRange) && world().time().time > attackTime) {
            if (a) {
                if (AnimationState* s = a->state(attackAnim)) s->speed = 2;
                a->crossFade(attackAnim);
            }
            t->sendMessage(kPlayerDamage, maximumHitPoints, SendOptions::RequireReceiver);
            attackTime = static_cast<float>(world().time().time) + attackRepeatTime;
            if (auto* s = getComponent<AudioSource>()) s->playOneShot(attack, s->volume > 0 ? 1.0f / s->volume : 0.0f);
        }
    } else {
        playIdle();
        if (d < static_cast<float>(chaseRange)) chasing = true;
    }
}
