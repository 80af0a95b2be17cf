/*
 * Adds sound, a three-message hit and a removal timed by the sound to the base blast. The base
 * routine reaches PlaySounds() through beforeBlast(), then calls hit() for the colliders in the
 * radius and leave() at the end. PlaySounds() and leave() share the clip on the AudioSource, so
 * the order matters. ApplyForce() stands apart from that sequence.
 */
#include "game/weapons/explosions/ExplosionAdvanced.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

RM_DESCRIBE(ExplosionAdvanced, "Explosion-Advanced") {
    c.about("A blast with sounds and three messages sent upwards from every collider it reaches.");
    c.base<Explosion>();
    c.field("destryObject", &ExplosionAdvanced::destryObject).means("remove itself after explosionTimeout when it has no sounds; false: stays");
    c.field("explosionSounds", &ExplosionAdvanced::explosionSounds).means("one is picked at random and played; the object goes when it ends");
    c.method<&ExplosionAdvanced::PlaySounds>("PlaySounds");
}

void ExplosionAdvanced::PlaySounds() {
    if (explosionSounds.empty()) return;
    auto* source = getComponent<AudioSource>();
    if (!source) return;
    const auto pick = static_cast<std::size_t>(random().range(0, static_cast<int>(explosionSounds.size())));
    // The pick is stored on the source because leave() reads its length from there.
    source->clip = explosionSounds[pick];
    // A list entry left empty is no sound at all; leave() then takes the timeout path.
    if (source->clip) source->play();
}

void ExplosionAdvanced::hit(Collider& collider, float amount) {
    static const MessageName kApplyDamage("ApplyDamage"), kPlayerDamage("PlayerDamage"), kExploasion("Exploasion");
    sendUpwards(collider, kApplyDamage, amount);
    // A receiver may have destroyed the collider, and sendUpwards() goes through its object, so
    // this is checked between messages.
    if (collider.destroyed()) return;
    sendUpwards(collider, kPlayerDamage, amount);
    if (collider.destroyed()) return;
    sendUpwards(collider, kExploasion, amount);
}

void ExplosionAdvanced::leave() {
    const auto* source = getComponent<AudioSource>();
    // The delay counts from this call, 0.5 seconds after play() when there is an emitter: a 3
    // second clip then keeps the object for 3.5 seconds.
    if (source && !explosionSounds.empty() && source->clip) {
        // The sound decides, whatever destryObject says.
        world().destroy(object(), source->clip->length);
        return;
    }
    if (destryObject) Explosion::leave();
}

Routine ExplosionAdvanced::ApplyForce(Ref<RigidBody> body) {
    co_await waitSeconds(0.4f);
    // Resolved only after the wait, since the body may be gone by then.
    RigidBody* b = body.get();
    if (!b) co_return;
    const Vec3 from = object().position();
    const Vec3 away = b->object().position() - from;
    // A body sitting on the centre has no direction to be pushed in.
    if (math::length(away) <= 0.0f) co_return;
    // Normalised, so the force has length 1 at any distance and ignores explosionPower.
    b->addForceAtPosition(math::normalized(away), from);
}
