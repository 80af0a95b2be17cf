/*
 * Ends a rocket once, by contact or by time-out, with both ways meeting in Kill. A pending destroy
 * is the guard that they share.
 */
#include "game/weapons/Rocket.h"

#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleEmitter.h"

#include <vector>

using namespace rm;

RM_DESCRIBE(Rocket, "Rocket") {
    c.about("A rocket in flight: explodes on contact, dies after its time-out, leaves its trail to fade.");
    c.field("explosion", &Rocket::explosion).means("template spawned where the rocket first touches something");
    c.field("timeOut", &Rocket::timeOut).means("seconds of flight before the rocket removes itself unexploded");
    c.method<&Rocket::Kill>("Kill");
}

void Rocket::start() { invoke("Kill", timeOut); }

void Rocket::onCollisionEnter(const Collision& collision) {
    // One blast per rocket: later contacts of the same step find it already going.
    if (object().pendingDestroy() || collision.contacts.empty()) return;
    const ContactPoint& first = collision.contacts.front();
    if (explosion) world().spawn(explosion, first.point, math::fromToRotation(math::up(), first.normal));
    Kill();
}

void Rocket::Kill() {
    // The time-out and a contact can both arrive here, and the second must not detach or destroy
    // again.
    if (object().pendingDestroy()) return;
    bool emits = getComponent<ParticleEmitter>() != nullptr;
    // Looks at the rocket and its direct children only, not deeper.
    for (const SceneObject* child : object().children()) emits = emits || child->getComponent<ParticleEmitter>();
    if (emits) {
        const std::vector<SceneObject*> children = object().children();  // a copy: detaching changes the list
        // One emitter is enough to set every child free, emitting or not; they stay in the world
        // after the rocket.
        for (SceneObject* child : children) child->setParent(nullptr, true);
    }
    world().destroy(object());
}
