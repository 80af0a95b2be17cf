/*
 * Each frame, update measures the distance to the player and picks a pace and a clip from it; the
 * chasing flag then decides whether that pace is used. While the flag is set the chaser steps,
 * turns and may strike, otherwise it idles until the player comes near. awake prepares the clips
 * and start finds the target, without which update does nothing. The distance is taken once,
 * before the step, so all range tests of a frame share one value.
 */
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
    c.field("target", &AI::target).means("found at start: the object tagged \"Player\" (a value set here is replaced)");
    c.field("moveSpeed", &AI::moveSpeed).means("walking pace, m/s; drawn anew each frame: 4 or 5, or 0 when standing off");
    c.field("rotationSpeed", &AI::rotationSpeed).means("turn rate: each frame it turns this x frame time of the way to the player");
    c.field("attackRange", &AI::attackRange).means("strikes happen closer than this, metres");
    c.field("chaseRange", &AI::chaseRange).means("an idle chaser starts the chase closer than this, metres");
    c.field("giveUpRange", &AI::giveUpRange).means("the chase ends farther than this, metres");
    c.field("attackRepeatTime", &AI::attackRepeatTime).means("seconds from one strike to the next");
    c.field("anim", &AI::anim).means("the model whose animations play");
    c.field("maximumHitPoints", &AI::maximumHitPoints).means("damage of one strike (the chaser has no hit points)");
    c.field("attack", &AI::attack).means("sound of each strike");
    c.field("idleAnim", &AI::idleAnim).means("clip while standing, at 0.4 speed");
    c.field("walkAnim", &AI::walkAnim).means("clip while walking");
    c.field("attackAnim", &AI::attackAnim).means("clip of a strike: once, on layer 2, at double speed");
    c.field("dontComeCloserRange", &AI::dontComeCloserRange).means("closer than this, metres, the chaser stands");
    c.state("chasing", &AI::chasing).means("the chase is on");
    c.state("attackTime", &AI::attackTime).means("game time before which no strike happens");
    c.state("myTransform", &AI::myTransform).means("its own object");
}

void AI::awake() {
    myTransform = ObjectRef(object());
    if (anim)
        if (auto* a = anim->getComponent<Animation>()) {
            a->setWrapMode(WrapMode::Loop);
            // The strike gets a layer of its own, since update asks for the walking or idle clip
            // anew every frame.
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
        // The step follows the heading left by the last frame, because the turn comes after it. A
        // pace of 5 over a frame of 0.02 s gives 0.1 m.
        self.setPosition(self.position() + self.forward() * (static_cast<float>(moveSpeed) * dt));
        turnTowardsFlat(self, t->position(), static_cast<float>(rotationSpeed) * dt);
        // Starting below 10 m but giving up beyond 20 m keeps the flag from flickering when the
        // player lingers near either limit.
        if (d > static_cast<float>(giveUpRange)) chasing = false;
        if (d < static_cast<float>(attackRange) && world().time().time > attackTime) {
            if (a) {
                if (AnimationState* s = a->state(attackAnim)) s->speed = 2;
                a->crossFade(attackAnim);
            }
            t->sendMessage(kPlayerDamage, maximumHitPoints, SendOptions::RequireReceiver);
            // With the default 1.5 s, a strike at 12 s bars the next until after 13.5 s.
            attackTime = static_cast<float>(world().time().time) + attackRepeatTime;
            // The scale is the inverse of the source's volume: 0.5 gives 2. A volume of 0 gives 0
            // instead of a division by zero.
            if (auto* s = getComponent<AudioSource>()) s->playOneShot(attack, s->volume > 0 ? 1.0f / s->volume : 0.0f);
        }
    } else {
        // Asked for after the walking clip above, so a distant player does not set an idle chaser
        // walking on the spot.
        playIdle();
        if (d < static_cast<float>(chaseRange)) chasing = true;
    }
}
