#include "game/weapons/ShotGunScriptNEW.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/services/NotificationHub.h"
#include "game/weapons/HitScanShot.h"
#include "game/weapons/MagazineReload.h"
#include "game/weapons/MuzzleFlash.h"
#include "game/weapons/WeaponAim.h"
#include "game/weapons/WeaponClips.h"
#include "game/weapons/WeaponDraw.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(ShotGunScriptNEW, "ShotGunScriptNEW") {
    using S = ShotGunScriptNEW;
    c.field("soundDraw", &S::soundDraw);
    c.field("soundFire", &S::soundFire);
    c.field("soundReload", &S::soundReload);
    c.field("soundGO", &S::soundGO);
    c.field("soundEmpty", &S::soundEmpty);
    c.field("weaponAnim", &S::weaponAnim);
    c.field("Concrete", &S::Concrete);
    c.field("Wood", &S::Wood);
    c.field("Metal", &S::Metal);
    c.field("Dirt", &S::Dirt);
    c.field("Blood", &S::Blood);
    c.field("untagged", &S::untagged);
    c.field("layerMask", &S::layerMask);
    c.field("muzzleFlash", &S::muzzleFlash);
    c.field("muzzleLight", &S::muzzleLight);
    c.field("pelletsPerShot", &S::pelletsPerShot);
    c.field("damage", &S::damage);
    c.field("bulletsPerMag", &S::bulletsPerMag);
    c.field("magazines", &S::magazines);
    c.field("fireRate", &S::fireRate);
    c.field("reloadTime", &S::reloadTime);
    c.field("drawTime", &S::drawTime);
    c.field("range", &S::range);
    c.field("force", &S::force);
    c.field("inacuracy", &S::inacuracy);
    c.field("hipPosition", &S::hipPosition);
    c.field("aimPosition", &S::aimPosition);
    c.state("aiming", &S::aiming);
    c.state("curVect", &S::curVect);
    c.field("aimSpeed", &S::aimSpeed);
    c.field("zoomSpeed", &S::zoomSpeed);
    c.field("FOV", &S::FOV);
    c.state("bulletsLeft", &S::bulletsLeft);
    c.state("m_LastFrameShot", &S::m_LastFrameShot);
    c.state("nextFireTime", &S::nextFireTime);
    c.state("reloading", &S::reloading);
    c.state("draw", &S::draw);
    c.state("weaponCamera", &S::weaponCamera);
    c.state("mainCamera", &S::mainCamera);
    c.state("playing", &S::playing);
    c.field("selected", &S::selected);
    c.state("aimingc", &S::aimingc);
    c.state("player", &S::player);
    c.field("mySkin", &S::mySkin);
    c.field("kickGO", &S::kickGO);
    c.field("kickUpside", &S::kickUpside);
    c.field("kickSideways", &S::kickSideways);
    c.field("crosshair", &S::crosshair);

    c.method<&S::CheckFireSemi>("CheckFireSemi");
    c.method<&S::FireOneShot>("FireOneShot");
    c.method<&S::OutOfAmmo>("OutOfAmmo");
    c.method<&S::Reload>("Reload");
    c.method<&S::KickBack>("KickBack");
    c.method<&S::DrawWeapon>("DrawWeapon");
    c.method<&S::Deselect>("Deselect");
    c.method<&S::Aiming>("Aiming");

    c.validate([](const S& s, std::vector<FieldProblem>& out) { WeaponAim::checkSpeeds(s.aimSpeed, s.zoomSpeed, out); });
}

float ShotGunScriptNEW::now() const { return static_cast<float>(time().time); }

void ShotGunScriptNEW::start() {
    auto& hub = NotificationHub::DefaultCenter(world());
    hub.AddObserver(this, "Reload");
    hub.AddObserver(this, "Aiming");
    hub.AddObserver(this, "CheckFireSemi");

    WeaponDraw::findView(*this, weaponCamera, mainCamera, &player);
    MuzzleFlash::show(muzzleFlash, muzzleLight, false);
    aiming = false;
    bulletsLeft = bulletsPerMag;
}

// ---- the trigger -----------------------------------------------------------------------------

// No `selected` test: only the weapon in hand is active, and only active objects hear the hub.
void ShotGunScriptNEW::CheckFireSemi() {
    if (reloading || bulletsLeft <= 0) {
        if (bulletsLeft == 0) startRoutine(OutOfAmmo());
        return;
    }
    if (draw) return;
    if (!HitScanShot::rateAllows(nextFireTime, now(), fireRate, time().deltaTime)) return;
    for (int i = 0; i < pelletsPerShot; ++i) startRoutine(FireOneShot());
    --bulletsLeft;
    nextFireTime = now() + fireRate;
    KickBack();
}

// A pellet: the trigger already checked the rate and the draw, and counts the shell and the kick.
Routine ShotGunScriptNEW::FireOneShot() {
    HitScanShot shot;
    shot.direction = object().transformDirection(HitScanShot::spread(random(), 0.01f, inacuracy));
    shot.origin = HitScanShot::holderOrigin(object());
    shot.range = range;
    shot.layerMask = layerMask;
    shot.force = force;
    shot.damage = damage;
    shot.effects = {untagged, Concrete, Wood, Metal, Dirt, Blood};
    shot.enemyPause = 0.03f;
    co_await HitScanShot::resolve(&world(), shot);

    // Every pellet restarts the gun's own source: one pull sounds once, not ten times over.
    WeaponClips::playOnSource(*this, soundFire);
    m_LastFrameShot = static_cast<int>(time().frameCount);
    WeaponClips::playRewound(weaponAnim, "ShotgunFire");
}

void ShotGunScriptNEW::KickBack() { WeaponAim::kickBack(kickGO, kickUpside, kickSideways, random()); }

void ShotGunScriptNEW::lateUpdate() {
    MuzzleFlash::lateUpdate(muzzleFlash, muzzleLight, m_LastFrameShot, static_cast<int>(time().frameCount), random());
}

// ---- dry fire and reload ---------------------------------------------------------------------

Routine ShotGunScriptNEW::OutOfAmmo() {
    if (reloading || playing) co_return;
    playing = true;
    // Without a click object, a source on it or a clip the click is skipped; its 0.2 s still pass.
    SceneObject* click = soundGO.get();
    if (auto* source = click ? click->getComponent<AudioSource>() : nullptr; source && soundEmpty) {
        source->clip = soundEmpty;
        source->volume = 0.7f;
        source->play();
    }
    WeaponClips::setSpeed(weaponAnim, "Fire", 2.0f);
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) a->play("Fire");
    co_await waitSeconds(0.2f);
    playing = false;
}

Routine ShotGunScriptNEW::Reload() {
    MagazineReload::Fields fields{&magazines, &bulletsLeft, &bulletsPerMag, &reloading};
    MagazineReload::Look look{weaponAnim, "ShotgunReload", 0.8f, soundReload};
    co_await reload_.run(this, fields, look, reloadTime);
}

// ---- draw and put away -----------------------------------------------------------------------

Routine ShotGunScriptNEW::DrawWeapon() {
    WeaponDraw::Flags flags{&draw, &reloading, &selected};
    co_await WeaponDraw::run(this, flags, weaponAnim, soundDraw, drawTime);
}

void ShotGunScriptNEW::Deselect() {
    selected = false;
    object().setLocalPosition(hipPosition);
}

// ---- aim -------------------------------------------------------------------------------------

void ShotGunScriptNEW::Aiming() { aimingc = !aimingc; }

void ShotGunScriptNEW::update() {
    const float dt = time().deltaTime;
    // Running does not lower the shotgun; only the toggle and a reload do. Its spread never changes.
    WeaponAim::Turn turn =
        WeaponAim::glide(object(), aimingc && !reloading, hipPosition, aimPosition, curVect, aiming, aimSpeed, dt);
    if (turn.leftSights) WeaponAim::showRenderers(object(), true, false);
    WeaponAim::zoomCameras(mainCamera, weaponCamera, aiming, FOV, zoomSpeed, 120.0f, 100.0f, dt);
}

void ShotGunScriptNEW::onGUI() {
    if (!selected) return;
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    WeaponHud::ammoLine(gui, "Ammo : ", bulletsLeft, " / ", magazines);
    if (!aiming) WeaponHud::centredHalf(gui, crosshair);
}
