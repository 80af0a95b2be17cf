/*
 * Runs a scoped rifle from touch-button notifications, which reach it as calls to Aiming, Reload
 * and CheckFireSemi. A fire request passes through fireSniper, which checks rounds and rate, to
 * fireOneBullet, which resolves the hit and then spends the round. Each frame update glides the
 * weapon, switches the scope, zooms the cameras and moves the spread that the next shot and the
 * crosshair use. The flag selected gates the frame work, the display, aiming and firing:
 * DrawWeapon hands it to the shared draw routine, and Deselect lowers it and restores the view.
 */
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
#include "game/weapons/RunningFlag.h"
#include "game/weapons/WeaponAim.h"
#include "game/weapons/WeaponClips.h"
#include "game/weapons/WeaponDraw.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(SniperScript, "SniperScript") {
    c.about("A scoped rifle fired by the touch buttons: aiming glides to the sights, then shows the scope and zooms.");
    using S = SniperScript;
    c.field("Mode", &S::Mode).means("semi or auto; both fire one shot per fire request");
    c.field("soundFire", &S::soundFire).means("played at the rifle for every shot");
    c.field("soundReload", &S::soundReload).means("played when a reload starts");
    c.field("soundEmpty", &S::soundEmpty).means("dry-fire click on an empty magazine");
    c.field("soundDraw", &S::soundDraw).means("played when the rifle is drawn");
    c.field("weaponAnim", &S::weaponAnim).means("the animated model: clips Draw, Reload, sniperFire");
    c.field("Concrete", &S::Concrete).means("impact effect spawned on surfaces tagged Concrete");
    c.field("Wood", &S::Wood).means("impact effect spawned on surfaces tagged Wood");
    c.field("Metal", &S::Metal).means("impact effect spawned on surfaces tagged Metal");
    c.field("Dirt", &S::Dirt).means("impact effect spawned on surfaces tagged Dirt");
    c.field("untagged", &S::untagged).means("impact effect spawned on untagged surfaces");
    c.field("Blood", &S::Blood).means("effect spawned where a shot hits an enemy");
    c.field("layerMask", &S::layerMask).means("layers the shot ray can hit; empty: shots hit nothing");
    c.field("muzzleFlash", &S::muzzleFlash).means("model shown in the frame of each shot fired outside the scope");
    c.field("muzzleLight", &S::muzzleLight).means("light switched on in the frame of each shot fired outside the scope");
    c.field("damage", &S::damage).means("hit points taken per hit");
    c.field("bulletsPerMag", &S::bulletsPerMag).means("rounds in a full magazine");
    c.field("magazines", &S::magazines).means("spare full magazines");
    c.field("reloadTime", &S::reloadTime).means("seconds a reload takes");
    c.field("drawTime", &S::drawTime).means("seconds from draw until the rifle can fire");
    c.field("fireRate", &S::fireRate).means("seconds between shots");
    c.field("range", &S::range).means("shot range, metres");
    c.field("force", &S::force).means("push given to a hit rigid body");
    c.field("inaccuracyIncreaseOverTime", &S::inaccuracyIncreaseOverTime).means("spread added by each shot");
    c.field("inaccuracyDecreaseOverTime", &S::inaccuracyDecreaseOverTime).means("spread lost per frame at rest; gained per frame when moving over 3 m/s");
    c.field("baseInaccuracyAIM", &S::baseInaccuracyAIM).means("resting spread in the scope");
    c.field("maxInaccuracyAIM", &S::maxInaccuracyAIM).means("widest spread in the scope");
    c.field("baseInaccuracyHIP", &S::baseInaccuracyHIP).means("resting spread outside the scope");
    c.field("maxInaccuracyHIP", &S::maxInaccuracyHIP).means("widest spread outside the scope");
    c.field("hipPosition", &S::hipPosition).means("local position of the rifle at the hip");
    c.field("aimPosition", &S::aimPosition).means("local position of the rifle when aimed");
    c.field("aimSpeed", &S::aimSpeed).means("seconds of the glide to the aim position, and until the scope shows");
    c.field("scopeTexture", &S::scopeTexture).means("picture drawn over the whole screen in the scope; empty: zoom only");
    c.field("zoomSpeed", &S::zoomSpeed).means("zooming into the scope runs at FOV / zoomSpeed degrees per second");
    c.field("FOV", &S::FOV).means("main camera field of view in the scope, degrees");
    c.field("kickGO", &S::kickGO).means("the pivot the recoil tips; empty: no recoil");
    c.field("kickUpside", &S::kickUpside).means("degrees each shot tips the rifle up");
    c.field("kickSideways", &S::kickSideways).means("largest random sideways kick per shot, degrees");
    c.field("mySkin", &S::mySkin).means("skin of the ammunition display; its first custom style shows the round count");
    c.field("crosshairFirstModeHorizontal", &S::crosshairFirstModeHorizontal).means("left and right crosshair arms, outside the scope; empty: no crosshair");
    c.field("crosshairFirstModeVertical", &S::crosshairFirstModeVertical).means("upper and lower crosshair arms");
    c.field("adjustMaxCroshairSize", &S::adjustMaxCroshairSize).means("pixels the crosshair arms move out per unit of spread");

    c.field("bulletsLeft", &S::bulletsLeft).means("rounds in the magazine; full when the rifle starts");
    c.field("baseInaccuracy", &S::baseInaccuracy).means("the spread's lower bound in force (scope or hip value)");
    c.field("maximumInaccuracy", &S::maximumInaccuracy).means("the spread's upper bound in force (scope or hip value)");
    c.field("triggerTime", &S::triggerTime).means("the current spread: a shot strays up to 0.05 / 3 x this per metre, each side");
    c.field("aiming", &S::aiming).means("the rifle is at, or gliding to, its aim position");
    c.field("curVect", &S::curVect).means("the current glide between hip and aim position");
    c.field("scopeTime", &S::scopeTime).means("game time, seconds, at which the scope shows");
    c.field("inScope", &S::inScope).means("the scope is shown, the model hidden, the camera zoomed");
    c.field("m_LastFrameShot", &S::m_LastFrameShot).means("frame number of the last shot, for the muzzle flash");
    c.field("nextFireTime", &S::nextFireTime).means("game time, seconds, before which no shot leaves");
    c.field("reloading", &S::reloading).means("a reload is running");
    c.field("draw", &S::draw).means("the draw is running");
    c.field("weaponCamera", &S::weaponCamera).means("the object tagged WeaponCamera, found at start");
    c.field("mainCamera", &S::mainCamera).means("the object tagged MainCamera, found at start; shots leave along its axes");
    c.field("player", &S::player).means("the object tagged Player, found at start; its speed widens the spread");
    c.field("selected", &S::selected).means("drawn and ready; every request but Reload waits for it");
    c.field("isFiring", &S::isFiring).means("a shot started since the last frame");
    c.field("playing", &S::playing).means("the dry-fire click is running");
    c.field("aimingc", &S::aimingc).means("the aim toggle that Aiming flips");

    // start subscribes to Aiming, Reload and CheckFireSemi with these same spellings, so a renamed
    // method has to be changed in both places.
    c.method<&S::DrawWeapon>("DrawWeapon");
    c.method<&S::Deselect>("Deselect");
    c.method<&S::CheckFireSemi>("CheckFireSemi");
    c.method<&S::Aiming>("Aiming");
    c.method<&S::Reload>("Reload");
    c.method<&S::fireOneBullet>("fireOneBullet");
    c.method<&S::OutOfAmmo>("OutOfAmmo");
}

float SniperScript::now() const { return static_cast<float>(time().time); }

// Subscribes to the three button notifications, finds the view objects and fills the magazine. The
// rifle stays idle after this, since update and onGUI return until selected is up.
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
    // A rifle that is put away stops gliding, zooming and settling its spread, which is why
    // Deselect has to restore the cameras and the model itself.
    if (!selected) return;
    const float dt = time().deltaTime;
    // Running or reloading takes the rifle off the sights without touching the toggle, so it goes
    // back to them when that ends.
    bool toSights = aimingc && !input().getButton("Run") && !reloading;
    WeaponAim::Turn turn = WeaponAim::glide(object(), toSights, hipPosition, aimPosition, curVect, aiming, aimSpeed, dt);
    if (turn.leftSights) {
        // The scope ends as soon as the rifle starts back, so the model is visible for the whole
        // glide to the hip.
        inScope = false;
        WeaponAim::showRenderers(object(), true, false);
    }
    // Must come before the scope test below: aiming can already be up in this frame, and a time
    // left from an earlier aim would show the scope at once. An aim begun at 10.0 s with aimSpeed
    // 0.25 shows it from 10.25 s.
    if (turn.startedToSights) scopeTime = now() + aimSpeed;
    // The scope comes after the glide time, whether or not the weapon has got there.
    if (aiming && now() >= scopeTime && !inScope) {
        inScope = true;
        WeaponAim::showRenderers(object(), false, true);
    }

    // Chosen after the scope test, so entering or leaving the scope changes the bounds in the same
    // frame, before updateSpread applies them.
    baseInaccuracy = inScope ? baseInaccuracyAIM : baseInaccuracyHIP;
    maximumInaccuracy = inScope ? maxInaccuracyAIM : maxInaccuracyHIP;
    // The two quotients are 300 and 250, built from the same 60 and 50 degrees that Deselect gives
    // the main and the weapon camera. Going in, a FOV of 40 with a zoomSpeed of 0.5 makes 80
    // degrees per second.
    WeaponAim::zoomCameras(mainCamera, weaponCamera, inScope, FOV, zoomSpeed, 60.0f / 0.2f, 50.0f / 0.2f, dt);
    WeaponAim::updateSpread(triggerTime, isFiring, WeaponAim::playerSpeed(player), baseInaccuracy, maximumInaccuracy,
                            inaccuracyIncreaseOverTime, inaccuracyDecreaseOverTime);
    // Lowered after updateSpread, so the spread sees the shot at least once. A shot at 10.0 s with
    // fireRate 0.5 sets nextFireTime to 10.5; the update at 10.02 s takes the flag into account
    // and then drops it.
    if (nextFireTime > now()) isFiring = false;
}

// Compares the frame of the last shot with the current one, after the frame's updates have run. In
// the scope the flash is held back, as the model is hidden there.
void SniperScript::lateUpdate() {
    MuzzleFlash::lateUpdate(muzzleFlash, muzzleLight, m_LastFrameShot, static_cast<int>(time().frameCount), random(),
                            !inScope);
}

// Flips the wish only; update turns it into movement. A press while the rifle is put away is
// ignored, so it cannot reverse the toggle unseen.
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
    // An empty magazine clicks, while a negative count neither clicks nor fires. During a reload
    // the click is asked for too, but OutOfAmmo turns it down itself.
    if (reloading || bulletsLeft <= 0) {
        if (bulletsLeft == 0) startRoutine(OutOfAmmo());
        return;
    }
    // At most one shot per request, whatever `fireRate` says: a zero or negative rate from a scene
    // must not empty the magazine in one frame or never end.
    if (HitScanShot::rateAllows(nextFireTime, now(), fireRate, time().deltaTime)) {
        // Swapping this with the next line would make fireOneBullet refuse the shot: at 10.0 s
        // with fireRate 0.5 it would find 10.5 ahead of the clock.
        startRoutine(fireOneBullet());  // its refusal test still sees the old time
        nextFireTime = now() + fireRate;
    }
}

Routine SniperScript::fireOneBullet() {
    // fireSniper does not look at draw, so this is where a shot during the draw is stopped. The
    // time is tested again because the routine can also be started by name.
    if (nextFireTime > now() || draw) {
        if (bulletsLeft <= 0) startRoutine(OutOfAmmo());
        co_return;
    }
    // The spread is turned in the view's axes, so the shot goes where the scope looks.
    HitScanShot shot;
    // Dividing by 3 makes a spread of 3 stray up to 0.05 per metre, which is 5 m each side at 100
    // m.
    Vec3 local = HitScanShot::spread(random(), 0.05f, triggerTime / 3.0f);
    SceneObject* view = mainCamera.get();
    // Without a main camera the rifle's own axes are used, so a shot still has a direction.
    shot.direction = (view ? *view : object()).transformDirection(local);
    shot.origin = HitScanShot::holderOrigin(object());
    shot.range = range;
    shot.layerMask = layerMask;
    shot.force = force;
    shot.damage = damage;
    // The effects are matched by position, not by name, so this order must stay in step with the
    // declaration in HitScanShot.
    shot.effects = {untagged, Concrete, Wood, Metal, Dirt, Blood};
    shot.enemyPause = 0.02f;
    // Sound, flash, round count and kick wait until the hit is resolved. The frame number is read
    // after that, so the flash belongs to the frame in which the sound plays, even if resolving
    // takes a pause.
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

// The shared kick gets this rifle's random source for the sideways part. It runs once per shot, at
// the end of fireOneBullet.
void SniperScript::KickBack() { WeaponAim::kickBack(kickGO, kickUpside, kickSideways, random()); }

// The click sounds 0.2 s after the request, and playing stays up for another 0.2 s, so further
// requests within 0.4 s are dropped. No reload follows by itself; the rifle stays empty until
// Reload is asked for.
Routine SniperScript::OutOfAmmo() {
    if (reloading || playing) co_return;
    RunningFlag clicking(playing);
    co_await waitSeconds(0.2f);
    PlayAudioClip(soundEmpty, object().position(), 0.7f);
    co_await waitSeconds(0.2f);
    clicking.lower();
}

// ---- reload, draw, put away ------------------------------------------------------------------

Routine SniperScript::Reload() {
    // The shared reload works on this component's own fields through these pointers, so its
    // changes show at once in fireSniper, update and onGUI.
    MagazineReload::Fields fields{&magazines, &bulletsLeft, &bulletsPerMag, &reloading};
    MagazineReload::Look look{weaponAnim, "Reload", 1.0f, soundReload};
    co_await reload_.run(this, fields, look, static_cast<float>(reloadTime));
}

// The shared draw gets three flags of this rifle: draw holds back fireOneBullet, reloading holds
// back shots and the aim, and selected lets update and the requests through.
Routine SniperScript::DrawWeapon() {
    WeaponDraw::Flags flags{&draw, &reloading, &selected};
    co_await WeaponDraw::run(this, flags, weaponAnim, soundDraw, drawTime);
}

// The scope ends and the cameras are back at once; the aim toggle stays, so a rifle put away while
// aiming goes straight back into the scope when it is drawn again.
void SniperScript::Deselect() {
    // With this down update no longer runs its zoom or glide, so the lines below set the fields of
    // view and the hip position in one step.
    selected = false;
    for (auto [cameraObj, fov] : {std::pair{&mainCamera, 60.0f}, {&weaponCamera, 50.0f}})
        if (SceneObject* o = cameraObj->get())
            if (auto* cam = o->getComponent<Camera>()) cam->fieldOfView = fov;
    inScope = false;
    object().setLocalPosition(hipPosition);
    // The scope may have hidden the model; without this it would still be hidden at the next draw.
    WeaponAim::showRenderers(object(), true, false);
}

void SniperScript::onGUI() {
    if (!selected) return;
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    WeaponHud::ammoLine(gui, "Bullets : ", bulletsLeft, " / ", magazines);
    // In the scope the picture replaces the crosshair. While the rifle glides to the sights, or is
    // zoomed without a scopeTexture, neither is drawn and just the ammunition line remains.
    if (scopeTexture && inScope) {
        gui.drawTexture({0, 0, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight())}, scopeTexture);
    } else if (!aiming) {
        // The arms follow the spread that the next shot will use: a triggerTime of 2 with
        // adjustMaxCroshairSize 10 moves them out by 20 pixels.
        WeaponHud::spreadCrosshair(gui, crosshairFirstModeHorizontal, crosshairFirstModeVertical,
                                   triggerTime * adjustMaxCroshairSize);
    }
}
