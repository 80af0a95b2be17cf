#pragma once
// One hit-scan shot: a ray cast in the instant of firing, no bullet flies. The firearm, the shotgun
// and the scoped rifles all resolve their shots here and differ only in what they hand in: where the
// ray starts and where it points (each weapon draws its own spread and picks its own axes), which
// tag rows damage, how long an enemy hit waits for the blood and the second push. What follows the
// impact — the sound, the clip, the kick, the spent round — stays with each weapon, after it has
// awaited `resolve`.
//
//     HitScanShot shot = ...;   // the weapon's rules and effects, the ray
//     co_await HitScanShot::resolve(&world(), shot);
//     // the weapon's own feedback and ammunition
//
// `resolve` is a timed routine awaited as a child, so it belongs to the weapon's routine and ends
// with it. Everything in a shot is a value (references to objects read as empty once the objects
// are gone), so the enemy pause never reads a destroyed hit record.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/routines/Routine.h"

#include <string>

namespace rm {
class Random;
class SceneObject;
class World;
}  // namespace rm

// The impact effect templates of a weapon, one per surface tag and one for enemies.
struct ImpactEffects {
    rm::ObjectRef untagged;
    rm::ObjectRef Concrete;
    rm::ObjectRef Wood;
    rm::ObjectRef Metal;
    rm::ObjectRef Dirt;
    rm::ObjectRef Blood;

    // The template of a surface tag, or nullptr for a tag that is no surface.
    const rm::ObjectRef* forSurface(const std::string& tag) const;
    // "Untagged", "Concrete", "Wood", "Metal" or "Dirt".
    static bool isSurface(const std::string& tag);
};

struct HitScanShot {
    rm::Vec3 origin{0.0f};
    rm::Vec3 direction{0.0f, 0.0f, 1.0f};  // need not be unit length
    float range = 250.0f;
    rm::LayerMask layerMask;
    float force = 200.0f;
    int damage = 50;
    ImpactEffects effects;
    bool damagesCanBeUsed = true;  // doors and switches take the shot as a use
    float enemyPause = 0.01f;      // before the blood and the second push

    // The local direction of a shot: a random offset in -halfRange..halfRange on each side axis,
    // scaled, one unit forward. Two draws, x first.
    static rm::Vec3 spread(rm::Random& random, float halfRange, float scale);
    // Shots leave from the weapon holder, not from the model's muzzle.
    static rm::Vec3 holderOrigin(const rm::SceneObject& weapon);
    // The trigger's rate gate: a long pause must not bank shots — the first request after it fires
    // at once, the next one a whole `fireRate` later. True when a shot may go now.
    static bool rateAllows(float& nextFireTime, float now, float fireRate, float frameTime);

    // What the ray met, kept as values: the enemy pause and the rifles' own rows read only these.
    struct Impact {
        rm::Vec3 point{0.0f};
        rm::Vec3 normal{0.0f, 1.0f, 0.0f};
        rm::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // turns the world's up onto the normal
        rm::ObjectRef target;                      // the hit object: the body's, or the collider's own
        rm::ObjectRef colliderObject;
        std::string tag;
    };

    // Casts the ray and pushes a rigid body it meets; false on a miss. The steps every hit-scan
    // weapon takes before its own tag rows.
    static bool strike(rm::World& world, const HitScanShot& shot, Impact& out);
    // `ApplyDamage` upwards from the struck collider, no receiver required.
    static void applyDamage(const Impact& impact, int amount);

    // The whole shot of the firearm and the shotgun: strike, the tag rows, the enemy pause.
    static rm::Routine resolve(rm::World* world, HitScanShot shot);
};
