/*
 * Holds the shot sequence that the concrete launchers share. The rocket launcher's update, for
 * one, calls dropOrFire, which reaches launch through the virtual `fire`. There the rate, the
 * ammunition and the set-up are checked, the copy is spawned, onLaunch adds the launcher's own
 * effects, and the projectile is set moving and the shot counted. Gui shows the count through the
 * text and label the derived class supplies.
 */
#include "game/weapons/ProjectileLauncher.h"

#include "engine/audio/AudioClip.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/ScreenText.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

RM_DESCRIBE(ProjectileLauncher, "ProjectileLauncher") {
    c.about("The shared launch step of the launchers: spawn a projectile and send it off.");
    using L = ProjectileLauncher;
    c.field("projectile", &L::projectile).means("template of what is fired (a rigid body with a collider)");
    c.field("initialSpeed", &L::initialSpeed).means("launch speed, m/s, along the launcher's forward axis");
    c.field("reloadTime", &L::reloadTime).means("seconds between two shots");
    c.field("ammoCount", &L::ammoCount).means("shots left");
    c.field("lastShot", &L::lastShot).means("game time, seconds, of the last shot");
    c.field("launchPosition", &L::launchPosition).means("object whose pose the projectile starts from");
    c.method<&L::Gui>("Gui");
}

void ProjectileLauncher::Gui() {
    if (ScreenText* text = counter()) text->text = counterLabel() + std::to_string(ammoCount);
}

void ProjectileLauncher::dropOrFire() {
    static const MessageName kDropWeapon("DropWeapon");
    if (input().getButtonDown("Drop")) object().broadcastMessage(kDropWeapon, {}, SendOptions::RequireReceiver);
    // Held, not pressed: `fire` is called in every such frame, and the rate check in launch thins
    // the calls out.
    if (input().getButton("Fire1")) fire();
}

bool ProjectileLauncher::launch() {
    const float now = static_cast<float>(time().time);
    // The starting lastShot of -10 lets the first shot go at once: at time 0 with a reloadTime of
    // 0.5, 0 is past -9.5.
    if (now <= lastShot + reloadTime || ammoCount <= 0) return false;
    SceneObject* at = launchPosition.get();
    if (!projectile || !at) {
        // A launcher with nothing to fire, or nowhere to fire it from, keeps its ammunition.
        if (!warned_)
            log().warning(classInfo().name + " on '" + object().path() + "': " +
                          (at ? "projectile is not set to a template with a RigidBody" : "launchPosition is not set") +
                          "; nothing is fired");
        // One warning per launcher, or a held trigger would log in every frame.
        warned_ = true;
        return false;
    }
    // The launch point sets only the pose; the velocity below follows this object's own forward
    // axis, so turning the launch point alone does not change the flight.
    SceneObject* copy = world().spawn(&projectile->object(), at->position(), at->rotation());
    onLaunch();
    if (copy) {
        if (auto* body = copy->getComponent<RigidBody>())
            body->setVelocity(object().transformDirection(Vec3(0.0f, 0.0f, initialSpeed)));
        if (keepsOffThrower()) {
            // The projectile starts inside the player's collider, on the topmost object.
            Collider* own = copy->getComponentInChildren<Collider>();
            // Only one collider on each side is paired: the one found in the copy and the one on
            // the root itself.
            Collider* thrower = object().root()->getComponent<Collider>();
            if (own && thrower) PhysicsWorld::of(world()).ignoreCollision(*own, *thrower);
        }
    }
    lastShot = now;
    --ammoCount;
    Gui();
    return true;
}

void ProjectileLauncher::playOnOwnSource(const AudioClip* clip) {
    if (auto* source = getComponent<AudioSource>()) {
        source->clip = clip;
        source->play();
    }
}

void ProjectileLauncher::playOn(const ObjectRef& animated, const char* clip) {
    if (SceneObject* o = animated.get())
        if (auto* a = o->getComponent<Animation>()) a->play(clip);
}
