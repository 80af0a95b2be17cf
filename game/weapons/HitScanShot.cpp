#include "game/weapons/HitScanShot.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

const ObjectRef* ImpactEffects::forSurface(const std::string& tag) const {
    if (tag == "Untagged") return &untagged;
    if (tag == "Concrete") return &Concrete;
    if (tag == "Wood") return &Wood;
    if (tag == "Metal") return &Metal;
    if (tag == "Dirt") return &Dirt;
    return nullptr;
}

bool ImpactEffects::isSurface(const std::string& tag) { return ImpactEffects{}.forSurface(tag) != nullptr; }

Vec3 HitScanShot::spread(Random& random, float halfRange, float scale) {
    float a = random.range(-halfRange, halfRange);
    float b = random.range(-halfRange, halfRange);
    return Vec3(a * scale, b * scale, 1.0f);
}

Vec3 HitScanShot::holderOrigin(const SceneObject& weapon) {
    const SceneObject* holder = weapon.parent();
    return holder ? holder->position() : weapon.position();
}

bool HitScanShot::rateAllows(float& nextFireTime, float now, float fireRate, float frameTime) {
    if (nextFireTime < now - fireRate) nextFireTime = now - frameTime;
    return nextFireTime < now;
}

Routine HitScanShot::resolve(World* world, HitScanShot shot) {
    auto& physics = PhysicsWorld::of(*world);
    RaycastHit hit;
    if (!physics.rayCast(shot.origin, shot.direction, hit, shot.range, shot.layerMask)) co_return;

    Vec3 contact = hit.point;
    Quat contactRotation = math::fromToRotation(math::up(), hit.normal);
    if (RigidBody* body = hit.rigidBody.get()) body->addForceAtPosition(shot.direction * shot.force, hit.point);
    SceneObject* target = hit.object.get();
    Collider* collider = hit.collider.get();
    const std::string tag = target ? target->tag() : std::string();
    const ObjectRef* effect = shot.effects.forSurface(tag);
    bool enemy = tag == "Enemy";
    if (effect && *effect) world->spawn(*effect, contact, contactRotation, target);  // moves and goes with it
    bool damaged = effect || enemy || (shot.damagesCanBeUsed && tag == "canBeUsed");
    if (damaged && collider) {
        static const MessageName kApplyDamage("ApplyDamage");
        collider->object().sendMessageUpwards(kApplyDamage, shot.damage, SendOptions::DontRequireReceiver);
    }
    if (!enemy) co_return;

    co_await waitSeconds(shot.enemyPause);
    // The world may have changed meanwhile (the enemy replaced by its dead body): only the stored
    // contact and line of fire are used from here on.
    if (shot.effects.Blood) world->spawn(shot.effects.Blood, contact, contactRotation);
    RaycastHit again;
    if (physics.rayCast(shot.origin, shot.direction, again, shot.range, shot.layerMask))
        if (RigidBody* body = again.rigidBody.get()) body->addForceAtPosition(shot.direction * shot.force, again.point);
}
