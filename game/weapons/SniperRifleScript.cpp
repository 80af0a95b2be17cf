/*
 * Runs a scoped rifle from named input buttons, turning their state each frame into shots, spread,
 * the glide to the sights, the scope picture and recoil. A press goes through Fire to FireOneShot,
 * which casts the ray, spawns an effect, deals damage, spends a round and feeds the recoil budget
 * that KickBack drains later in the same update. The reload, the draw, the empty click and the
 * breath hold are routines that wait, and they hold off conflicting actions through the flags
 * reload, reloading, draw and holding. start has to come first, since it finds the cameras and
 * fills the counts.
 */
#include "game/weapons/SniperRifleScript.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenText.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/weapons/HitScanShot.h"
#include "game/weapons/RunningFlag.h"
#include "game/weapons/MuzzleFlash.h"
#include "game/weapons/WeaponAim.h"
#include "game/weapons/WeaponClips.h"
#include "game/weapons/WeaponDraw.h"

using namespace rm;

RM_DESCRIBE(SniperRifleScript, "SniperRifleScript") {
    c.about("A scoped rifle on the input buttons, with a breath hold (E) that steadies the aim.");
    using R = SniperRifleScript;
    c.field("bulletGUI", &R::bulletGUI).means("screen text that shows the rounds left");
    c.field("clipsGUI", &R::clipsGUI).means("screen text that shows the spare clips");
    c.field("soundFire", &R::soundFire).means("played on the rifle's own sound source for every shot");
    c.field("soundReload", &R::soundReload).means("played when a reload's animation starts");
    c.field("soundEmpty", &R::soundEmpty).means("click on an empty clip, before the automatic reload");
    c.field("fireReloadDraw", &R::fireReloadDraw).means("the animated model: clips sniperFire, Reload, Fire");
    c.field("Concrete", &R::Concrete).means("impact effects for Concrete surfaces; one is picked at random per hit");
    c.field("Wood", &R::Wood).means("impact effects for Wood surfaces; one is picked at random per hit");
    c.field("Metal", &R::Metal).means("impact effects for Metal surfaces; one is picked at random per hit");
    c.field("Dirt", &R::Dirt).means("impact effects for Dirt surfaces; one is picked at random per hit");
    c.field("Blood", &R::Blood).means("effects for enemy hits; one is picked at random per hit");
    c.field("untagged", &R::untagged).means("impact effect for untagged surfaces");
    c.field("rifleCrosshair", &R::rifleCrosshair).means("object whose screen texture is the crosshair, hidden while aiming");
    c.field("layerMask", &R::layerMask).means("layers the shot ray can hit; empty: shots hit nothing");
    c.field("muzzleFlash", &R::muzzleFlash).means("muzzle flash model, hidden at start");
    c.field("muzzleLight", &R::muzzleLight).means("muzzle light, switched off at start");
    c.field("aimMove", &R::aimMove).means("object with the clips aim (the sway while aimed) and IdleBreath");
    c.field("aimMove2", &R::aimMove2).means("a second object with the clips aim and IdleBreath");
    c.field("waitTime", &R::waitTime).means("seconds from the start of a reload to its animation");
    c.field("damage", &R::damage).means("hit points taken per hit");
    c.field("bulletsPerClip", &R::bulletsPerClip).means("rounds in a full clip");
    c.field("clips", &R::clips).means("spare clips when the rifle starts");
    c.field("reloadTime", &R::reloadTime).means("seconds of the reload animation");
    c.field("drawTime", &R::drawTime).means("seconds from draw until the rifle can fire");
    c.field("fireRate", &R::fireRate).means("seconds between shots");
    c.field("range", &R::range).means("shot range, metres");
    c.field("force", &R::force).means("push given to a hit rigid body");
    c.field("baseInaccuracy", &R::baseInaccuracy).means("smallest spread; the first shot after a rest has it");
    c.field("inaccuracyIncreaseOverTime", &R::inaccuracyIncreaseOverTime).means("spread added per press of Fire1 (0.1 is lost per frame)");
    c.field("maximumInaccuracy", &R::maximumInaccuracy).means("widest spread");
    c.field("recoilMod", &R::recoilMod).means("the pivot the recoil turns; empty: no recoil");
    c.field("Kickback1", &R::Kickback1).means("object that copies the pivot's pitch each frame");
    c.field("Kickback2", &R::Kickback2).means("a second object that copies the pivot's pitch");
    c.field("maxRecoil_x", &R::maxRecoil_x).means("pitch, degrees, the recoil turns the pivot toward");
    c.field("recoilSpeed", &R::recoilSpeed).means("how fast the recoil turns the pivot, per second");
    c.field("scopeTexture", &R::scopeTexture).means("picture drawn over the whole screen in the scope");
    c.field("useScopeTexture", &R::useScopeTexture).means("hide the model and show scopeTexture when aimed");
    c.field("aimSound", &R::aimSound).means("breath sound of the breath hold");
    c.field("pw", &R::pw).means("object whose sound source plays the breath sound");
    c.field("aimSpeed", &R::aimSpeed).means("seconds of the glide to the aim position, and until the scope shows");
    c.field("hipPosition", &R::hipPosition).means("local position of the rifle at the hip");
    c.field("aimPosition", &R::aimPosition).means("local position of the rifle when aimed");

    // The class-wide counts show in every rifle's dump.
    c.property<int>("bulletsLeft", [](const R&) { return R::bulletsLeft; }, [](R&, int v) { R::bulletsLeft = v; }, false).means("rounds in the clip; shared by every rifle of this kind");
    // A pointer to member cannot name a static, so both counts go through a getter and a setter.
    // Setting a count this way does not redraw its screen text; that waits for the next call of
    // Gui.
    c.property<int>("forClips", [](const R&) { return R::forClips; }, [](R&, int v) { R::forClips = v; }, false).means("spare clips; shared by every rifle of this kind");
    c.field("triggerTime", &R::triggerTime).means("the current spread: a shot strays up to 0.05 x this per metre, each side");
    c.field("kickback", &R::kickback).means("recoil time left, seconds (0 to 0.015)");
    c.field("nextFireTime", &R::nextFireTime).means("game time, seconds, before which no shot leaves");
    c.field("aiming", &R::aiming).means("aimed, or gliding to the aim position");
    c.field("inScope", &R::inScope).means("the scope picture is shown");
    c.field("scopeTime", &R::scopeTime).means("game time, seconds, at which the scope picture shows");
    c.field("curVect", &R::curVect).means("the current glide between hip and aim position");
    c.field("reload", &R::reload).means("an empty press may click and reload by itself");
    c.field("reloading", &R::reloading).means("a reload is running");
    c.field("draw", &R::draw).means("the draw is running");
    c.field("holding", &R::holding).means("the breath hold was used during this aim");
    c.field("weaponCamera", &R::weaponCamera).means("the object tagged WeaponCamera, found at start");
    c.field("mainCamera", &R::mainCamera).means("the object tagged MainCamera, found at start");

    c.method<&R::DrawWeapon>("DrawWeapon");
    c.method<&R::Shoot>("Shoot");
    c.method<&R::Empty>("Empty");
    c.method<&R::Reload>("Reload");
    c.method<&R::HoldBreath>("HoldBreath");
}

namespace {

Animation* animationOn(const ObjectRef& o) { return WeaponClips::animationOf(o); }

// Gives null for an empty reference as well as for an object without a sound source, so one test
// at the call covers both.
AudioSource* sourceOn(const ObjectRef& o) {
    SceneObject* obj = o.get();
    return obj ? obj->getComponent<AudioSource>() : nullptr;
}

// A member of an effect list, drawn at random; nothing from an empty list.
const ObjectRef* pick(const std::vector<ObjectRef>& list, Random& random) {
    // Tested first because an empty list has no valid index to draw. The result points into the
    // list itself, so it holds only while the list is unchanged.
    if (list.empty()) return nullptr;
    return &list[static_cast<std::size_t>(random.range(0, static_cast<int>(list.size())))];
}

}  // namespace

// Narrowed to float to match nextFireTime and scopeTime, which it is compared with.
float SniperRifleScript::now() const { return static_cast<float>(time().time); }

void SniperRifleScript::start() {
    // The null stands where SniperScript passes its player reference: the spread here ignores the
    // player's speed, so no player is kept.
    WeaponDraw::findView(*this, weaponCamera, mainCamera, nullptr);
    MuzzleFlash::show(muzzleFlash, muzzleLight, false);
    bulletsLeft = bulletsPerClip;
    forClips = clips;
    aiming = false;
    Gui();
}

// Called at start, after each shot and at the end of a reload, not each frame. Code that changes a
// count elsewhere must call it too, or the screen keeps the old number. A text that is not set is
// skipped.
void SniperRifleScript::Gui() {
    if (ScreenText* t = bulletGUI.get()) t->text = "Bullets: " + std::to_string(bulletsLeft);
    if (ScreenText* t = clipsGUI.get()) t->text = "Clips: " + std::to_string(forClips);
}

// ---- each frame ------------------------------------------------------------------------------

void SniperRifleScript::update() {
    const float dt = time().deltaTime;
    Input& in = input();
    // Acts on release, and not during a reload or an aim, so the request is not sent with a reload
    // half done or the camera zoomed in.
    if (in.getButtonUp("Drop") && !reloading && !aiming) {
        static const MessageName kDropWeapon("DropWeapon");
        object().broadcastMessage(kDropWeapon);  // a receiver is required: none here is an error line
    }
    if (in.getButtonDown("Reload") && !reloading) startRoutine(Reload());
    // The spread moves by whole steps per frame, not scaled by the frame time.
    if (in.getButtonDown("Fire1")) {
        // Fires before the spread grows, so a shot uses what earlier presses left. From rest at
        // 0.01 the first shot flies with 0.01 and the press leaves 2.51. A press two frames later
        // fires with 2.41, and the sum of 4.91 is cut to 3.0. The step is added even when Fire
        // refuses.
        Fire();
        triggerTime += inaccuracyIncreaseOverTime;
        if (triggerTime >= maximumInaccuracy) triggerTime = maximumInaccuracy;
    } else {
        // From the cap of 3.0 it takes about 30 frames without a press to get back to 0.01: half a
        // second at 60 frames per second, a full second at 30.
        triggerTime -= 0.1f;
        if (triggerTime <= baseInaccuracy) triggerTime = baseInaccuracy;
    }

    // Fire2 is held, not toggled. Running, jumping or reloading breaks the aim with the button
    // still down, and the aim resumes by itself afterwards.
    bool toSights = in.getButton("Fire2") && !in.getButton("Run") && !in.getButton("Jump") && !reloading;
    // This test and the next compare this frame's wish with the aiming flag of the last frame, so
    // they must stay above the glide, which updates that flag.
    if (!toSights && aiming) {
        inScope = false;
        showCrosshair(true);
    }
    if (toSights && !aiming) {
        // Must be set before the scope test below, because a time left from an earlier aim is
        // already past and would show the scope at once. An aim begun at 10.0 s with aimSpeed 0.25
        // shows it from 10.25 s.
        scopeTime = now() + aimSpeed;
        showCrosshair(false);
    }
    if (toSights && in.getKeyDown("e") && !holding) startRoutine(HoldBreath());
    WeaponAim::Turn turn = WeaponAim::glide(object(), toSights, hipPosition, aimPosition, curVect, aiming, aimSpeed, dt);
    if (turn.leftSights) {
        aimStop();
        WeaponAim::showRenderers(object(), true, false);
    }
    if (turn.arrivedAtSights) aimStart();
    // Testing inScope limits this to one run per aim. Without useScopeTexture it stays false, so
    // the model remains visible and onGUI draws nothing, while aimStart still narrows the camera.
    if (aiming && useScopeTexture && now() >= scopeTime && !inScope) {
        inScope = true;
        WeaponAim::showRenderers(object(), false, true);
    }
    // Comes after Fire, so a shot's kick already moves the pivot in the same frame.
    KickBack();
}

void SniperRifleScript::showCrosshair(bool on) {
    SceneObject* o = rifleCrosshair.get();
    if (auto* texture = o ? o->getComponent<ScreenTexture>() : nullptr) texture->setEnabled(on);
}

// Sets both cameras in one step, with no gradual zoom. A missing object or one without a camera is
// passed over.
void SniperRifleScript::setFieldsOfView(float main, float weapon) {
    for (auto [cameraObj, fov] : {std::pair{&mainCamera, main}, {&weaponCamera, weapon}})
        if (SceneObject* o = cameraObj->get())
            if (auto* cam = o->getComponent<Camera>()) cam->fieldOfView = fov;
}

// Runs on arrival at the aim position, so the zoom follows the glide itself and not scopeTime,
// which governs the scope picture.
void SniperRifleScript::aimStart() {
    setFieldsOfView(10.0f, 60.0f);
    for (const ObjectRef* m : {&aimMove, &aimMove2})
        if (Animation* a = animationOn(*m)) a->crossFade("aim");
}

// Clearing holding is what allows another breath hold in the next aim.
void SniperRifleScript::aimStop() {
    holding = false;
    setPosition();
    setFieldsOfView(70.0f, 60.0f);
    for (const ObjectRef* m : {&aimMove, &aimMove2})
        if (Animation* a = animationOn(*m)) a->stop("aim");
    if (AudioSource* s = sourceOn(pw)) {
        s->clip = aimSound;
        s->stop();
    }
}

void SniperRifleScript::setPosition() {
    if (SceneObject* m = aimMove.get()) m->setLocalPosition(Vec3(0.0f));
}

Routine SniperRifleScript::HoldBreath() {
    // Tested here as well as in update, because the routine is also registered by name and can be
    // started without update's test.
    if (holding) co_return;
    if (AudioSource* s = sourceOn(pw)) {
        s->clip = aimSound;
        s->play();
    }
    holding = true;
    // holding is already up during this wait, so a second press of E within the half second is
    // refused.
    co_await waitSeconds(0.5f);
    // The steady clip, then the sway again once it has played out.
    for (const ObjectRef* m : {&aimMove, &aimMove2})
        if (Animation* a = animationOn(*m)) {
            a->crossFade("IdleBreath");
            a->crossFadeQueued("aim");
        }
}

// The pivot turns toward the recoil pitch while the budget lasts, then back to rest five times as
// fast; the two kick objects copy its pitch.
void SniperRifleScript::KickBack() {
    const float dt = time().deltaTime;
    SceneObject* pivot = recoilMod.get();
    // Limits how far quick shots stack: two in one frame add 0.02, of which 0.015 is kept.
    if (kickback > 0.015f) kickback = 0.015f;
    if (kickback > 0.0f) {
        // With a 0.01 s frame and recoilSpeed 10 the factor is 0.1, a tenth of the remaining turn
        // per frame; on the way back it is 0.5.
        if (pivot) pivot->setRotation(math::slerp(pivot->rotation(), math::euler(Vec3(maxRecoil_x, 0.0f, 0.0f)), dt * recoilSpeed));
        // The budget drains at a fifth of real time, so one shot's 0.01 lasts 0.05 s and a full
        // 0.015 lasts 0.075 s.
        kickback -= dt / 5.0f;
    } else {
        kickback = 0.0f;
        if (pivot) pivot->setRotation(math::slerp(pivot->rotation(), math::identity(), dt * recoilSpeed / 0.2f));
    }
    if (!pivot) return;
    const float pitch = pivot->localEulerAngles().x;
    for (const ObjectRef* k : {&Kickback1, &Kickback2})
        if (SceneObject* o = k->get()) {
            // Read, changed and written back whole, so each object keeps its own yaw and roll.
            Vec3 e = o->localEulerAngles();
            e.x = pitch;
            o->setLocalEulerAngles(e);
        }
}

// ---- firing ----------------------------------------------------------------------------------

void SniperRifleScript::Fire() {
    if (reloading || draw) return;
    // Empty lowers reload as it starts, so presses during the click do not begin another one.
    if (bulletsLeft == 0 && reload) startRoutine(Empty());
    // After a rest the clock is pulled up to one frame ago; otherwise the loop would fire for the
    // idle time as well. At 5.00 s with a 0.02 s frame and fireRate 0.1 it becomes 4.98, one shot
    // leaves and the next may follow after 5.08. With a 0.25 s frame it starts at 4.75, and three
    // shots bring it to 5.05.
    if (nextFireTime < now() - fireRate) nextFireTime = now() - time().deltaTime;
    // A frame longer than `fireRate` may fire more than one shot; a zero or negative rate fires one,
    // and nothing fires without rounds (a negative count from a scene included).
    while (now() > nextFireTime && bulletsLeft > 0) {
        FireOneShot();
        WeaponClips::playRewound(fireReloadDraw, "sniperFire");
        nextFireTime += fireRate;
        if (!(fireRate > 0.0f)) break;
    }
}

void SniperRifleScript::FireOneShot() {
    HitScanShot shot;
    // The stray is made in local axes and turned by the rifle's own orientation. At a spread of
    // 3.0 it reaches 0.15 per metre, so up to 15 m each side at 100 m.
    shot.direction = object().transformDirection(HitScanShot::spread(random(), 0.05f, triggerTime));
    shot.origin = HitScanShot::holderOrigin(object());
    shot.range = range;
    shot.layerMask = layerMask;
    shot.force = force;
    HitScanShot::Impact impact;
    if (HitScanShot::strike(world(), shot, impact)) {
        // Its own rows: a random member of a list per surface, the blood too, a little off the
        // surface and fixed to what was hit; no pause, no second ray, damage whatever the tag.
        const ObjectRef* effect = nullptr;
        if (impact.tag == "Untagged") effect = &untagged;
        else if (impact.tag == "Concrete") effect = pick(Concrete, random());
        else if (impact.tag == "Wood") effect = pick(Wood, random());
        else if (impact.tag == "Metal") effect = pick(Metal, random());
        else if (impact.tag == "Enemy") effect = pick(Blood, random());
        else if (impact.tag == "Dirt") effect = pick(Dirt, random());
        if (effect && *effect)
            if (SceneObject* copy = world().spawn(*effect, impact.point, impact.rotation)) {
                copy->setPosition(impact.point + impact.normal * 0.05f);
                if (SceneObject* target = impact.target.get()) copy->setParent(target, true);
            }
        HitScanShot::applyDamage(impact, damage);
        if (auto* source = getComponent<AudioSource>()) source->play();
    }
    if (!reloading && !draw) kickback += 0.01f;
    // Spent on a miss too. Fire's loop reads the count again before the next shot, so a long frame
    // cannot take it below zero.
    --bulletsLeft;
    Gui();
    startRoutine(Shoot());
}

Routine SniperRifleScript::Shoot() {
    WeaponClips::playOnSource(*this, soundFire);
    co_return;
}

// Clicks, then reloads by itself. reloading is still down during the 0.3 s wait, so the Reload
// button can get in first; reloadInFlight_ then turns the later start away.
Routine SniperRifleScript::Empty() {
    reload = false;
    WeaponClips::playOnSource(*this, soundEmpty);
    WeaponClips::setSpeed(fireReloadDraw, "Fire", 3.0f);
    if (Animation* a = animationOn(fireReloadDraw)) a->play("Fire");
    co_await waitSeconds(0.3f);
    startRoutine(Reload());
}

Routine SniperRifleScript::Reload() {
    // Leaves before touching a flag, so the reload already waiting keeps reloading up until it is
    // done.
    if (reloadInFlight_) co_return;
    reloading = true;
    // With a full clip or no spare one the waits are skipped and the flags go straight back to
    // ready, so an empty rifle without clips clicks again on a later press.
    if (forClips > 0 && bulletsLeft < bulletsPerClip) {
        RunningFlag waiting(reloadInFlight_);
        co_await waitSeconds(waitTime);
        WeaponClips::playAlone(fireReloadDraw, "Reload");
        WeaponClips::playOneShotOnSource(*this, soundReload);
        co_await waitSeconds(static_cast<float>(reloadTime));
        waiting.lower();
        // The counts change only after both waits: 2.1 s after the start with waitTime 0.1 and
        // reloadTime 2. Clips are swapped whole, so 20 of 50 rounds and 5 clips become 50 rounds
        // and 4 clips, and the 20 are lost.
        --forClips;
        bulletsLeft = bulletsPerClip;
    }
    Gui();
    reload = true;
    reloading = false;
}

Routine SniperRifleScript::DrawWeapon() {
    // Fire refuses while this is up, so no shot leaves before drawTime has passed.
    draw = true;
    co_await waitSeconds(drawTime);
    draw = false;
    // A rifle drawn with an empty clip reloads at once.
    if (forClips > 0 && bulletsLeft <= 0) {
        startRoutine(Reload());
    } else {
        // Also reached with no rounds and no clips; raising reload lets the next press click.
        reload = true;
        reloading = false;
    }
}

void SniperRifleScript::onGUI() {
    if (!scopeTexture || !inScope) return;
    auto& gui = world().system<rm::Gui>();
    gui.drawTexture({0, 0, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight())}, scopeTexture);
}
