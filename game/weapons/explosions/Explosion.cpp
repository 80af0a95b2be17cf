#include "game/weapons/explosions/Explosion.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEmitter.h"

#include <algorithm>

using namespace rm;

RM_DESCRIBE(Explosion, "Explosion") {
    c.about("The shared blast: damage falling off with distance to everything in its radius, then a push.");
    c.field("explosionRadius", &Explosion::explosionRadius).means("radius of damage and push, metres");
    c.field("explosionPower", &Explosion::explosionPower).means("explosion force given to rigid bodies in the radius");
    c.field("explosionDamage", &Explosion::explosionDamage).means("damage at the centre; it falls to 0 at the radius");
    c.field("explosionTimeout", &Explosion::explosionTimeout).means("seconds before the explosion object removes itself");
}

namespace {
// Bodies are thrown upwards as well as outwards, as if the blast came from below its centre.
constexpr float kUpwardsModifier = 3.0f;
// With a particle emitter the effect gets this long before the object starts its removal.
constexpr float kEmitterWait = 0.5f;
}  // namespace

float Explosion::amountAt(float distance, float radius, float damage) {
    if (!(radius > 0.0f)) return distance <= 0.0f ? damage : 0.0f;
    return (1.0f - std::min(std::max(distance / radius, 0.0f), 1.0f)) * damage;
}

void Explosion::sendUpwards(Collider& collider, const MessageName& message, float amount) {
    collider.object().sendMessageUpwards(message, amount, SendOptions::DontRequireReceiver);
}

void Explosion::start() { startRoutine(blast()); }

Routine Explosion::blast() {
    beforeBlast();
    const Vec3 centre = object().position();
    auto& physics = PhysicsWorld::of(world());
    std::vector<Collider*> found = physics.overlapSphere(centre, explosionRadius);
    for (Collider* c : found) {
        // An earlier message may have removed a collider (a dead enemy swapped for its body).
        if (c->destroyed()) continue;
        const float d = math::distance(centre, physics.closestPointOnBounds(*c, centre));
        hit(*c, amountAt(d, explosionRadius, explosionDamage));
    }
    // Looked up again: the messages may have removed some and brought in others.
    found = physics.overlapSphere(centre, explosionRadius);
    for (Collider* c : found) {
        if (c->destroyed()) continue;
        if (RigidBody* body = c->object().getComponent<RigidBody>())
            body->addExplosionForce(explosionPower, centre, explosionRadius, kUpwardsModifier);
    }
    if (getComponent<ParticleEmitter>()) co_await waitSeconds(kEmitterWait);
    leave();
}

void Explosion::leave() { world().destroy(object(), explosionTimeout); }
