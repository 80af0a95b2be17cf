/*
 * Resolves one shot along a ray: strike finds and pushes what is hit and records the contact, then
 * resolve spawns the effect and sends the damage. An enemy also gets blood and a second push after
 * a pause. The static helpers give callers the spread, the origin and the firing rate.
 */
#include "game/weapons/HitScanShot.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

// Null means the tag is no known surface. A known one may still hold an empty reference, so
// callers test both. The pointer lives only as long as this object.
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
    // Two statements fix the order of the draws, which is not fixed between arguments of one call.
    // A half range of 2 at scale 0.01 strays at most 0.02 sideways per unit forward.
    float a = random.range(-halfRange, halfRange);
    float b = random.range(-halfRange, halfRange);
    return Vec3(a * scale, b * scale, 1.0f);
}

Vec3 HitScanShot::holderOrigin(const SceneObject& weapon) {
    const SceneObject* holder = weapon.parent();
    return holder ? holder->position() : weapon.position();
}

bool HitScanShot::rateAllows(float& nextFireTime, float now, float fireRate, float frameTime) {
    // After a pause the time is pulled up to one frame ago, so missed shots do not pile up: at 10
    // with a rate of 0.1, a time of 8 becomes 9.984 for a frame of 0.016. The caller must move
    // nextFireTime on after a shot.
    if (nextFireTime < now - fireRate) nextFireTime = now - frameTime;
    return nextFireTime < now;
}

bool HitScanShot::strike(World& world, const HitScanShot& shot, Impact& out) {
    RaycastHit hit;
    if (!PhysicsWorld::of(world).rayCast(shot.origin, shot.direction, hit, shot.range, shot.layerMask)) return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.rotation = math::fromToRotation(math::up(), hit.normal);
    if (RigidBody* body = hit.rigidBody.get()) body->addForceAtPosition(shot.direction * shot.force, hit.point);
    out.target = hit.object;
    Collider* collider = hit.collider.get();
    // Damage starts from the collider's own object, while the tag is read from hit.object.
    out.colliderObject = collider ? ObjectRef(collider->object()) : ObjectRef();
    SceneObject* target = hit.object.get();
    out.tag = target ? target->tag() : std::string();
    return true;
}

void HitScanShot::applyDamage(const Impact& impact, int amount) {
    static const MessageName kApplyDamage("ApplyDamage");
    if (SceneObject* from = impact.colliderObject.get())
        from->sendMessageUpwards(kApplyDamage, amount, SendOptions::DontRequireReceiver);
}

// The shot is copied because the routine outlives its caller's call; the world must last through
// the pause.
Routine HitScanShot::resolve(World* world, HitScanShot shot) {
    Impact impact;
    if (!strike(*world, shot, impact)) co_return;

    const ObjectRef* effect = shot.effects.forSurface(impact.tag);
    bool enemy = impact.tag == "Enemy";
    // Moves and goes with what it is fixed to.
    if (effect && *effect) world->spawn(*effect, impact.point, impact.rotation, impact.target.get());
    // A known surface passes damage on even when its effect is empty.
    if (effect || enemy || (shot.damagesCanBeUsed && impact.tag == "canBeUsed")) applyDamage(impact, shot.damage);
    if (!enemy) co_return;

    co_await waitSeconds(shot.enemyPause);
    // The world may have changed meanwhile (the enemy replaced by its dead body): only the stored
    // contact and line of fire are used from here on.
    if (shot.effects.Blood) world->spawn(shot.effects.Blood, impact.point, impact.rotation);
    // Casts afresh because the first body may be gone; this pushes whatever now stands in the line
    // and deals no second damage.
    RaycastHit again;
    if (PhysicsWorld::of(*world).rayCast(shot.origin, shot.direction, again, shot.range, shot.layerMask))
        if (RigidBody* body = again.rigidBody.get()) body->addForceAtPosition(shot.direction * shot.force, again.point);
}
