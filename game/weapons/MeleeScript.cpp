/*
 * Runs a swing as two chained timed routines that share `inAttack`. The hub's CheckFireSemi
 * message starts MeleeAttack, which raises the flag, plays the clip and the sound and hands over
 * to MeleeAttackHit at 0.5 s; that one casts the ray, applies the push, the effects and the
 * damage, and lowers the flag half a second later. A press counts only while `selected` is up,
 * which DrawWeapon raises at its end and Deselect lowers. Between swings update keeps the idle
 * clip going.
 */
#include "game/weapons/MeleeScript.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/services/NotificationHub.h"
#include "game/weapons/HitScanShot.h"
#include "game/weapons/WeaponClips.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(MeleeScript, "MeleeScript") {
    c.about("A hand weapon such as an axe: a swing strikes what is within reach half a second after the press.");
    using M = MeleeScript;
    c.field("weaponAnim", &M::weaponAnim).means("the animated model that plays the idle, draw and hit clips");
    c.field("idleAnim", &M::idleAnim).means("name of the idle clip on weaponAnim");
    c.field("meleeAttackRange", &M::meleeAttackRange).means("reach, metres");
    c.field("meleeDamage", &M::meleeDamage).means("hit points a strike takes");
    c.field("meleeSlash", &M::meleeSlash).means("played when a strike lands on a surface");
    c.field("meleeHitUntagged", &M::meleeHitUntagged).means("effect spawned where a strike lands on a surface");
    c.field("meleeHitEnemy", &M::meleeHitEnemy).means("effect spawned where a strike lands on an enemy");
    c.state("inAttack", &M::inAttack).means("a swing is running");
    c.field("axeHit", &M::axeHit).means("name of the hit clip on weaponAnim, played in one second; empty: no clip");
    c.field("DrawAnimation", &M::DrawAnimation).means("name of the draw clip on weaponAnim");
    c.field("soundDraw", &M::soundDraw).means("played when the weapon is drawn");
    c.field("soundAxeSlash", &M::soundAxeSlash).means("swing sound, 0.3 seconds into a swing");
    c.field("crosshair", &M::crosshair).means("crosshair drawn at half size whenever the weapon is out; empty: none");
    c.field("mySkin", &M::mySkin).means("not used by this weapon");
    c.field("force", &M::force).means("push a strike gives a struck rigid body");
    c.field("selected", &M::selected).means("drawn and ready; set by the draw");
    c.field("layerMask", &M::layerMask).means("layers the strike ray can hit; empty: strikes hit nothing");
    c.field("draw", &M::draw).means("set when a draw starts; nothing reads it");

    c.method<&M::MeleeAttack>("MeleeAttack");
    c.method<&M::MeleeAttackHit>("MeleeAttackHit");
    c.method<&M::DrawWeapon>("DrawWeapon");
    c.method<&M::Deselect>("Deselect");
    c.method<&M::CheckFireSemi>("CheckFireSemi");
}

void MeleeScript::start() {
    NotificationHub::DefaultCenter(world()).AddObserver(this, "CheckFireSemi");
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) {
        a->setWrapMode(WrapMode::Loop);
        // The hit plays once, over the idle clip.
        if (AnimationState* hit = a->state(axeHit)) {
            // Overrides, for this one clip, the Loop set on the whole component above; looping,
            // the hit would keep covering the idle clip.
            hit->wrapMode = WrapMode::Once;
            hit->layer = 1;
        }
    }
    inAttack = false;
}

// Idle is asked for in every frame outside a swing, so whatever clip ended last, the model fades
// back without a separate step.
void MeleeScript::update() {
    if (!selected || inAttack) return;
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) a->crossFade(idleAnim);
}

// Presses during a swing start swings that end at once, so a held button swings again as soon as
// the last swing is over.
void MeleeScript::CheckFireSemi() {
    if (selected) startRoutine(MeleeAttack());
}

Routine MeleeScript::MeleeAttack() {
    if (inAttack) co_return;
    // Raised before the first wait, so a second press in the same swing finds it up;
    // MeleeAttackHit lowers it, not this routine.
    inAttack = true;
    if (!axeHit.empty()) {
        // A 1.5 s clip, for example, runs at speed 1.5 and so ends after 1 s, when the swing does.
        if (Animation* a = WeaponClips::animationOf(weaponAnim)) {
            // Speed = length: the hit plays in one second whatever the clip's length.
            if (AnimationState* hit = a->state(axeHit)) hit->speed = hit->length();
            a->play(axeHit);
        }
    }
    co_await waitSeconds(0.3f);
    WeaponClips::playOnSource(*this, soundAxeSlash);
    co_await waitSeconds(0.2f);
    startRoutine(MeleeAttackHit());
}

Routine MeleeScript::MeleeAttackHit() {
    // From the weapon itself, not from the holder as a shot: the blade's reach is what counts.
    Vec3 direction = object().forward();
    RaycastHit hit;
    // The ray looks 1000 m ahead, but a hit counts only when it is closer than meleeAttackRange:
    // with a range of 3, a wall at 2.9 m is struck and one at 3 m is not.
    if (PhysicsWorld::of(world()).rayCast(object().position(), direction, hit, 1000.0f, layerMask) &&
        hit.distance < meleeAttackRange) {
        // Turns the effect's up axis onto the surface normal, so on a wall it points out of the
        // wall.
        Quat contactRotation = math::fromToRotation(math::up(), hit.normal);
        if (RigidBody* body = hit.rigidBody.get()) body->addForceAtPosition(direction * force, hit.point);
        SceneObject* target = hit.object.get();
        const std::string tag = target ? target->tag() : std::string();
        if (ImpactEffects::isSurface(tag)) {
            // Just off the surface, so the mark is not swallowed by it; it does not follow the object.
            SceneObject* mark = meleeHitUntagged ? world().spawn(meleeHitUntagged, hit.point, contactRotation) : nullptr;
            if (mark) mark->setPosition(hit.point + hit.normal * 0.02f);
            WeaponClips::playOneShotOnSource(*this, meleeSlash);
        }
        if (tag == "Enemy" && meleeHitEnemy) world().spawn(meleeHitEnemy, hit.point, contactRotation);
        // Damage goes out whatever the tag, so a crate or a door that handles ApplyDamage, itself
        // or on a parent, takes it too; having no receiver is fine.
        if (Collider* collider = hit.collider.get()) {
            static const MessageName kApplyDamage("ApplyDamage");
            collider->object().sendMessageUpwards(kApplyDamage, meleeDamage, SendOptions::DontRequireReceiver);
        }
    }
    // Runs after a miss as well, so each swing takes 0.3 + 0.2 + 0.5 = 1 s.
    co_await waitSeconds(0.5f);
    inAttack = false;
}

Routine MeleeScript::DrawWeapon() {
    draw = true;
    WeaponClips::playOnSource(*this, soundDraw);
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) {
        if (AnimationState* s = a->state(DrawAnimation)) s->speed = s->length() / 0.9f;  // plays in 0.9 s
        a->play(DrawAnimation);
    }
    // Shorter than the 0.9 s clip: the weapon is ready while the clip still has 0.3 s to run.
    co_await waitSeconds(0.6f);
    // A swing cut short by a put-away must not block the next ones.
    inAttack = false;
    selected = true;
}

void MeleeScript::Deselect() { selected = false; }

// Drawn whenever the weapon object is active, selected or not.
void MeleeScript::onGUI() { WeaponHud::centredHalf(world().system<Gui>(), crosshair); }
