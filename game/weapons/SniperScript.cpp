#include "game/weapons/SniperScript.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/services/NotificationHub.h"
#include "game/core/OneShotAudio.h"
#include "game/weapons/HitScanShot.h"
#include "game/weapons/MuzzleFlash.h"
#include "game/weapons/WeaponAim.h"
#include "game/weapons/WeaponClips.h"
#include "game/weapons/WeaponDraw.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(SniperScript, "SniperScript") {
    using S = SniperScript;
    c.field("Mode", &S::Mode);
    c.field("soundFire", &S::soundFire);
    c.field("soundReload", &S::soundReload);
    c.field("soundEmpty", &S::soundEmpty);
    c.field("soundDraw", &S::soundDraw);
    c.field("weaponAnim", &S::weaponAnim);
    c.field("Concrete", &S::Concrete);
    c.field("Wood", &S::Wood);
    c.field("Metal", &S::Metal);
    c.field("Dirt", &S::Dirt);
    c.field("untagged", &S::untagged);
    c.field("Blood", &S::Blood);
    c.field("layerMask", &S::layerMask);
    c.field("muzzleFlash", &S::muzzleFlash);
    c.field("muzzleLight", &S::muzzleLight);
    c.field("damage", &S::damage);
    c.field("bulletsPerMag", &S::bulletsPerMag);
    c.field("magazines", &S::magazines);
    c.field("reloadTime", &S::reloadTime);
    c.field("drawTime", &S::drawTime);
    c.field("fireRate", &S::fireRate);
    c.field("range", &S::range);
    c.field("force", &S::force);
    c.field("inaccuracyIncreaseOverTime", &S::inaccuracyIncreaseOverTime);
    c.field("inaccuracyDecreaseOverTime", &S::inaccuracyDecreaseOverTime);
    c.field("baseInaccuracyAIM", &S::baseInaccuracyAIM);
    c.field("maxInaccuracyAIM", &S::maxInaccuracyAIM);
    c.field("baseInaccuracyHIP", &S::baseInaccuracyHIP);
    c.field("maxInaccuracyHIP", &S::maxInaccuracyHIP);
    c.field("hipPosition", &S::hipPosition);
    c.field("aimPosition", &S::aimPosition);
    c.field("aimSpeed", &S::aimSpeed);
    c.field("scopeTexture", &S::scopeTexture);
    c.field("zoomSpeed", &S::zoomSpeed);
    c.field("FOV", &S::FOV);
    c.field("kickGO", &S::kickGO);
    c.field("kickUpside", &S::kickUpside);
    c.field("kickSideways", &S::kickSideways);
    c.field("mySkin", &S::mySkin);
    c.field("crosshairFirstModeHorizontal", &S::crosshairFirstModeHorizontal);
    c.field("crosshairFirstModeVertical", &S::crosshairFirstModeVertical);
    c.field("adjustMaxCroshairSize", &S::adjustMaxCroshairSize);

    c.state("bulletsLeft", &S::bulletsLeft);
    c.state("baseInaccuracy", &S::baseInaccuracy);
    c.state("maximumInaccuracy", &S::maximumInaccuracy);
    c.state("triggerTime", &S::triggerTime);
    c.state("aiming", &S::aiming);
    c.state("curVect", &S::curVect);
    c.state("scopeTime", &S::scopeTime);
    c.state("inScope", &S::inScope);
    c.state("m_LastFrameShot", &S::m_LastFrameShot);
    c.state("nextFireTime", &S::nextFireTime);
    c.state("reloading", &S::reloading);
    c.state("draw", &S::draw);
    c.state("weaponCamera", &S::weaponCamera);
    c.state("mainCamera", &S::mainCamera);
    c.state("player", &S::player);
    c.state("selected", &S::selected);
    c.state("isFiring", &S::isFiring);
    c.state("playing", &S::playing);
    c.state("aimingc", &S::aimingc);

    c.method<&S::DrawWeapon>("DrawWeapon");
    c.method<&S::Deselect>("Deselect");
    c.method<&S::CheckFireSemi>("CheckFireSemi");
    c.method<&S::Aiming>("Aiming");
    c.method<&S::Reload>("Reload");
    c.method<&S::fireOneBullet>("fireOneBullet");
    c.method<&S::OutOfAmmo>("OutOfAmmo");
}

float SniperScript::now() const { return static_cast<float>(time().time); }

void SniperScript::start() {
    auto& hub = NotificationHub::DefaultCenter(world());
    hub.AddObserver(this, "Aiming");
    hub.AddObserver(this, "Reload");
    hub.AddObserver(this, "CheckFireSemi");
    WeaponDraw::findView(*this, weaponCamera, mainCamera, &player);
    MuzzleFlash::show(muzzleFlash, muzzleLight, false);
    aiming = false;
    bulletsLeft = bulletsPerMag;
}

// ---- aim, scope, zoom, spread ----------------------------------------------------------------

void SniperScript::update() {
    if (!selected) return;
    const float dt = time().deltaTime;
    bool toSights = aimingc && !input().getButton("Run") && !reloading;
    WeaponAim::Turn turn = WeaponAim::glide(object(), toSights, hipPosition, aimPosition, curVect, aiming, aimSpeed, dt);
    if (turn.leftSights) {
        inScope = false;
        WeaponAim::showRenderers(object(), true, false);
    }
    if (turn.startedToSights) scopeTime = now() + aimSpeed;
    // The scope comes after the glide time, whether or not the weapon has got there.
    if (aiming && now() >= scopeTime && !inScope) {
        inScope = true;
        WeaponAim::showRenderers(object(), false, true);
    }

    baseInaccuracy = inScope ? baseInaccuracyAIM : baseInaccuracyHIP;
    maximumInaccuracy = inScope ? maxInaccuracyAIM : maxInaccuracyHIP;
    WeaponAim::zoomCameras(mainCamera, weaponCamera, inScope, FOV, zoomSpeed, 60.0f / 0.2f, 50.0f / 0.2f, dt);
    WeaponAim::updateSpread(triggerTime, isFiring, WeaponAim::playerSpeed(player), baseInaccuracy, maximumInaccuracy,
                            inaccuracyIncreaseOverTime, inaccuracyDecreaseOverTime);
    if (nextFireTime > now()) isFiring = false;
}

void SniperScript::lateUpdate() {
    MuzzleFlash::lateUpdate(muzzleFlash, muzzleLight, m_LastFrameShot, static_cast<int>(time().frameCount), random(),
                            !inScope);
}

void SniperScript::Aiming() {
    if (selected) aimingc = !aimingc;
}

// ---- the trigger and the shot ----------------------------------------------------------------

void SniperScript::CheckFireSemi() {
    if (!selected) return;
    fireSniper();  // both modes: one shot per request
    if (bulletsLeft > 0) isFiring = true;
}

void SniperScript::fireSniper() {
    if (reloading || bulletsLeft <= 0) {
        if (bulletsLeft == 0) startRoutine(OutOfAmmo());
        return;
    }
    // At most one shot per request, whatever `fireRate` says: a zero or negative rate from a scene
    // must not empty the magazine in one frame or never end.
    if (HitScanShot::rateAllows(nextFireTime, now(), fireRate, time().deltaTime)) {
        startRoutine(fireOneBullet());  // its refusal test still sees the old time
        nextFireTime = now() + fireRate;
    }
}

Routine SniperScript::fireOneBullet() {
    if (nextFireTime > now() || draw) {
        if (bulletsLeft <= 0) startRoutine(OutOfAmmo());
        co_return;
    }
    // The spread is turned in the view's axes, so the shot goes where the scope looks.
    HitScanShot shot;
    Vec3 local = HitScanShot::spread(random(), 0.05f, triggerTime / 3.0f);
    SceneObject* view = mainCamera.get();
    shot.direction = (view ? *view : object()).transformDirection(local);
    shot.origin = HitScanShot::holderOrigin(object());
    shot.range = range;
    shot.layerMask = layerMask;
    shot.force = force;
    shot.damage = damage;
    shot.effects = {untagged, Concrete, Wood, Metal, Dirt, Blood};
    shot.enemyPause = 0.02f;
    co_await HitScanShot::resolve(&world(), shot);

    PlayAudioClip(soundFire, object().position(), 0.7f);
    m_LastFrameShot = static_cast<int>(time().frameCount);
    WeaponClips::playRewound(weaponAnim, "sniperFire");
    --bulletsLeft;
    KickBack();
}

AudioSource* SniperScript::PlayAudioClip(const AudioClip* clip, Vec3 position, float volume) {
    return playOneShotAudio(world(), clip, position, volume);
}

void SniperScript::KickBack() { WeaponAim::kickBack(kickGO, kickUpside, kickSideways, random()); }

Routine SniperScript::OutOfAmmo() {
    if (reloading || playing) co_return;
    playing = true;
    co_await waitSeconds(0.2f);
    PlayAudioClip(soundEmpty, object().position(), 0.7f);
    co_await waitSeconds(0.2f);
    playing = false;
}

// ---- reload, draw, put away ------------------------------------------------------------------

Routine SniperScript::Reload() {
    MagazineReload::Fields fields{&magazines, &bulletsLeft, &bulletsPerMag, &reloading};
    MagazineReload::Look look{weaponAnim, "Reload", 1.0f, soundReload};
    co_await reload_.run(this, fields, look, static_cast<float>(reloadTime));
}

Routine SniperScript::DrawWeapon() {
    WeaponDraw::Flags flags{&draw, &reloading, &selected};
    co_await WeaponDraw::run(this, flags, weaponAnim, soundDraw, drawTime);
}

// The scope ends and the cameras are back at once; the aim toggle stays, so a rifle put away while
// aiming goes straight back into the scope when it is drawn again.
void SniperScript::Deselect() {
    selected = false;
    for (auto [cameraObj, fov] : {std::pair{&mainCamera, 60.0f}, {&weaponCamera, 50.0f}})
        if (SceneObject* o = cameraObj->get())
            if (auto* cam = o->getComponent<Camera>()) cam->fieldOfView = fov;
    inScope = false;
    object().setLocalPosition(hipPosition);
    WeaponAim::showRenderers(object(), true, false);
}

void SniperScript::onGUI() {
    if (!selected) return;
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    WeaponHud::ammoLine(gui, "Bullets : ", bulletsLeft, " / ", magazines);
    if (scopeTexture && inScope) {
        gui.drawTexture({0, 0, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight())}, scopeTexture);
    } else if (!aiming) {
        WeaponHud::spreadCrosshair(gui, crosshairFirstModeHorizontal, crosshairFirstModeVertical,
                                   triggerTime * adjustMaxCroshairSize);
    }
}
