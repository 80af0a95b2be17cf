/*
 * Two ways lead to Detonate: a contact, which also destroys the grenade, and the z test in update,
 * which only hides it. The exploded flag lets the blast happen once, whichever comes first.
 * PlaySound, also reachable as a message, starts the timer that update runs down, so a grenade
 * hidden by the blast stays until its sound has ended.
 */
#include "game/weapons/Grenade.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"

using namespace rm;

RM_DESCRIBE(Grenade, "Grenade") {
    c.about("A thrown hand grenade: goes off at its first contact, or past a world z drawn each frame, spawning its explosion.");
    c.field("minY", &Grenade::minY).means("world height, metres, below which the grenade is removed");
    c.field("smoke", &Grenade::smoke).means("smoke trail object, removed when the grenade goes off");
    c.field("explosionEmitter", &Grenade::explosionEmitter).means("template spawned where the grenade goes off (it does the damage)");
    c.field("explosionRadius", &Grenade::explosionRadius).means("radius of the push, metres");
    c.field("power", &Grenade::power).means("explosion force given to rigid bodies in the radius");
    c.field("nearSounds", &Grenade::nearSounds).means("explosion sounds heard closer than farSoundDistance");
    c.field("farSounds", &Grenade::farSounds).means("explosion sounds heard from farSoundDistance on");
    c.field("farSoundDistance", &Grenade::farSoundDistance).means("distance, metres, from which the far sounds are used");
    c.field("timer", &Grenade::timer).means("seconds left before a grenade that went off removes itself; 0: not timed");
    c.field("exploded", &Grenade::exploded).means("the grenade has gone off");
    c.field("thisTransform", &Grenade::thisTransform).means("the grenade's own object, kept for the per-frame tests");
    c.method<&Grenade::Detonate>("Detonate");
    c.method<&Grenade::PlaySound>("PlaySound");
}

void Grenade::start() {
    exploded = false;
    timer = 0.0f;
    thisTransform = object().ref();
}

void Grenade::update() {
    const Vec3 at = object().position();
    if (at.y < minY) world().destroy(object());
    if (exploded && timer > 0.0f) {
        timer -= time().deltaTime;
        if (timer <= 0.0f) world().destroy(object());
    }
    // The limit is drawn again every frame: up to z 16 nothing happens, past 36 the grenade goes
    // off at once, and at 26 each frame has about an even chance.
    if (at.z > random().range(16.0f, 36.0f)) Detonate();
}

void Grenade::contact() {
    // Enter, stay and exit all arrive here, so one touch can report several times. The second test
    // keeps a grenade already marked for removal, for instance below minY, from going off.
    if (exploded || object().pendingDestroy()) return;
    Detonate();
    world().destroy(object());
}

void Grenade::hide() {
    if (auto* own = getComponent<Renderer>()) {
        own->setEnabled(false);
        if (SceneObject* trail = smoke.get()) world().destroy(*trail);
        return;
    }
    // Without a renderer of its own the grenade is drawn by its children, so theirs are switched
    // off.
    for (Renderer* r : object().getComponentsInChildren<Renderer>(true)) r->setEnabled(false);
}

void Grenade::Detonate() {
    static const MessageName kDestruct("Destruct"), kBreakAll("BreakAll"), kExplode("Explode");
    if (exploded) return;
    // Set before any message goes out, so a receiver that calls Detonate again finds the work
    // done.
    exploded = true;
    hide();

    const Vec3 centre = object().position();
    for (Collider* c : PhysicsWorld::of(world()).overlapSphere(centre, explosionRadius)) {
        // The list was gathered before the loop, so a receiver reached earlier may have destroyed
        // this collider.
        if (c->destroyed()) continue;
        SceneObject& hitObject = c->object();
        hitObject.sendMessage(kDestruct, {}, SendOptions::DontRequireReceiver);
        // Destruct may have destroyed this very object; it must not be touched further then.
        if (c->destroyed()) continue;
        RigidBody* body = hitObject.getComponent<RigidBody>();
        // Covers a collider that sits on a child one level below its body; bodies higher up are
        // not looked for.
        if (!body && hitObject.parent()) body = hitObject.parent()->getComponent<RigidBody>();
        if (body) {
            // Whatever the blast reaches is left to physics from now on.
            body->setKinematic(false);
            body->addExplosionForce(power, centre, explosionRadius, 3.0f);
        }
        if (hitObject.compareTag("glass")) hitObject.sendMessage(kBreakAll, {}, SendOptions::DontRequireReceiver);
    }
    object().sendMessage(kExplode, {}, SendOptions::DontRequireReceiver);
    if (explosionEmitter) world().spawn(explosionEmitter, centre, Quat(1, 0, 0, 0));
}

void Grenade::PlaySound(float distance) {
    const auto& sounds = distance >= farSoundDistance ? farSounds : nearSounds;
    if (sounds.empty()) return;
    // Relies on the integer range leaving out its upper end, or the index could run past the list.
    const AudioClip* clip = sounds[static_cast<std::size_t>(random().range(0, static_cast<int>(sounds.size())))];
    auto* source = getComponent<AudioSource>();
    if (!clip || !source) return;
    source->playOneShot(clip);
    // One second beyond the clip's end: a clip of 2.5 seconds gives 3.5. The count runs only once
    // exploded is set.
    timer = clip->length + 1.0f;
}
