/*
 * Turns trigger, reload and aim messages from the notification hub into shotgun behaviour.
 * CheckFireSemi is the gate: it starts one FireOneShot routine per pellet, then counts the shell,
 * sets the next fire time and kicks once for the whole pull. Each pellet resolves its own ray and
 * afterwards plays the shared feedback and stamps the frame that lateUpdate reads for the flash.
 * `reloading`, `draw` and `playing` keep the timed routines out of each other's way, while update
 * glides the gun between hip and sights from the toggle that Aiming flips.
 */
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
#include "game/weapons/RunningFlag.h"
#include "game/weapons/WeaponAim.h"
#include "game/weapons/WeaponClips.h"
#include "game/weapons/WeaponDraw.h"
#include "game/weapons/WeaponHud.h"

using namespace rm;

RM_DESCRIBE(ShotGunScriptNEW, "ShotGunScriptNEW") {
    c.about("The shotgun: every trigger pull fires a spread of pellets and spends one shell.");
    using S = ShotGunScriptNEW;
    c.field("soundDraw", &S::soundDraw).means("played when the shotgun is drawn");
    c.field("soundFire", &S::soundFire).means("played on the shotgun's own sound source, restarted by every pellet");
    c.field("soundReload", &S::soundReload).means("played when a reload starts");
    c.field("soundGO", &S::soundGO).means("object whose sound source plays the dry-fire click");
    c.field("soundEmpty", &S::soundEmpty).means("dry-fire click on an empty magazine");
    c.field("weaponAnim", &S::weaponAnim).means("the animated model: clips Draw, ShotgunFire, ShotgunReload, Fire");
    c.field("Concrete", &S::Concrete).means("impact effect spawned on surfaces tagged Concrete");
    c.field("Wood", &S::Wood).means("impact effect spawned on surfaces tagged Wood");
    c.field("Metal", &S::Metal).means("impact effect spawned on surfaces tagged Metal");
    c.field("Dirt", &S::Dirt).means("impact effect spawned on surfaces tagged Dirt");
    c.field("Blood", &S::Blood).means("effect spawned where a pellet hits an enemy");
    c.field("untagged", &S::untagged).means("impact effect spawned on untagged surfaces");
    c.field("layerMask", &S::layerMask).means("layers the pellet rays can hit; empty: pellets hit nothing");
    c.field("muzzleFlash", &S::muzzleFlash).means("model shown, turned at random, in the frame of each shot");
    c.field("muzzleLight", &S::muzzleLight).means("light switched on in the frame of each shot");
    c.field("pelletsPerShot", &S::pelletsPerShot).means("pellets (rays) per trigger pull");
    c.field("damage", &S::damage).means("hit points taken per pellet hit");
    c.field("bulletsPerMag", &S::bulletsPerMag).means("shells in a full magazine; one pull spends one");
    c.field("magazines", &S::magazines).means("spare full magazines");
    c.field("fireRate", &S::fireRate).means("seconds between trigger pulls");
    c.field("reloadTime", &S::reloadTime).means("seconds a reload takes");
    c.field("drawTime", &S::drawTime).means("seconds from draw until the shotgun can fire");
    c.field("range", &S::range).means("pellet range, metres");
    c.field("force", &S::force).means("push each pellet gives a hit rigid body");
    // At 5, a pellet strays up to 0.05 per metre, so up to 1 m to each side at 20 m.
    c.field("inacuracy", &S::inacuracy).means("fixed spread: a pellet strays up to 0.01 x this per metre, each side");
    c.field("hipPosition", &S::hipPosition).means("local position of the shotgun at the hip");
    c.field("aimPosition", &S::aimPosition).means("local position of the shotgun at the sights");
    c.state("aiming", &S::aiming).means("the shotgun is at, or gliding to, the sights");
    c.state("curVect", &S::curVect).means("the current glide between hip and sights");
    c.field("aimSpeed", &S::aimSpeed).means("seconds the glide between hip and sights takes");
    // A divisor, so larger is slower: an FOV of 40 with 0.5 gives 80 degrees per second.
    c.field("zoomSpeed", &S::zoomSpeed).means("zooming to the sights runs at FOV / zoomSpeed degrees per second");
    c.field("FOV", &S::FOV).means("main camera field of view at the sights, degrees");
    c.state("bulletsLeft", &S::bulletsLeft).means("shells in the magazine; full when the shotgun starts");
    c.state("m_LastFrameShot", &S::m_LastFrameShot).means("frame number of the last pellet, for the muzzle flash");
    c.state("nextFireTime", &S::nextFireTime).means("game time, seconds, before which no pull fires");
    c.state("reloading", &S::reloading).means("a reload is running");
    c.state("draw", &S::draw).means("the draw is running");
    c.state("weaponCamera", &S::weaponCamera).means("the object tagged WeaponCamera, found at start");
    c.state("mainCamera", &S::mainCamera).means("the object tagged MainCamera, found at start");
    c.state("playing", &S::playing).means("the dry-fire click is running");
    c.field("selected", &S::selected).means("drawn and ready; the shotgun sets it, the display needs it");
    c.state("aimingc", &S::aimingc).means("the aim toggle that Aiming flips");
    c.state("player", &S::player).means("the object tagged Player, found at start");
    c.field("mySkin", &S::mySkin).means("skin of the ammunition display; its first custom style shows the values");
    c.field("kickGO", &S::kickGO).means("the pivot the recoil tips; empty: no recoil");
    c.field("kickUpside", &S::kickUpside).means("degrees each pull tips the shotgun up");
    c.field("kickSideways", &S::kickSideways).means("largest random sideways kick per pull, degrees");
    c.field("crosshair", &S::crosshair).means("crosshair drawn at half size while not aiming; empty: none");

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
    // The strings are the method names registered in the description above; renaming a method
    // means changing both.
    hub.AddObserver(this, "Reload");
    hub.AddObserver(this, "Aiming");
    hub.AddObserver(this, "CheckFireSemi");

    WeaponDraw::findView(*this, weaponCamera, mainCamera, &player);
    MuzzleFlash::show(muzzleFlash, muzzleLight, false);
    aiming = false;
    // The first magazine comes on top of the spares: `magazines` is not reduced.
    bulletsLeft = bulletsPerMag;
}

// ---- the trigger -----------------------------------------------------------------------------

// No `selected` test: only the weapon in hand is active, and only active objects hear the hub.
void ShotGunScriptNEW::CheckFireSemi() {
    if (reloading || bulletsLeft <= 0) {
        // During a reload of an empty gun this still starts, but OutOfAmmo returns at once on
        // `reloading`, so no click sounds.
        if (bulletsLeft == 0) startRoutine(OutOfAmmo());
        return;
    }
    if (draw) return;
    // Tested last because it takes nextFireTime by reference and may move it; a pull refused for
    // another reason must leave the rate alone.
    if (!HitScanShot::rateAllows(nextFireTime, now(), fireRate, time().deltaTime)) return;
    // Each pellet is a routine of its own, so one that waits on an enemy hit does not hold up the
    // rest.
    for (int i = 0; i < pelletsPerShot; ++i) startRoutine(FireOneShot());
    // One shell for the whole pull, however many pellets: eight pellets still take bulletsLeft
    // from 6 to 5.
    --bulletsLeft;
    nextFireTime = now() + fireRate;
    KickBack();
}

// A pellet: the trigger already checked the rate and the draw, and counts the shell and the kick.
Routine ShotGunScriptNEW::FireOneShot() {
    HitScanShot shot;
    // Every pellet draws its own spread, in the gun's local axes, and transformDirection then
    // turns it to where the gun points.
    shot.direction = object().transformDirection(HitScanShot::spread(random(), 0.01f, inacuracy));
    shot.origin = HitScanShot::holderOrigin(object());
    shot.range = range;
    shot.layerMask = layerMask;
    shot.force = force;
    // Per pellet, so the harm adds up: at 10 each, six pellets in one enemy take 60.
    shot.damage = damage;
    shot.effects = {untagged, Concrete, Wood, Metal, Dirt, Blood};
    shot.enemyPause = 0.03f;
    co_await HitScanShot::resolve(&world(), shot);

    // Every pellet restarts the gun's own source: one pull sounds once, not ten times over.
    WeaponClips::playOnSource(*this, soundFire);
    // Read after the await, so it is the frame in which this pellet finished, not necessarily the
    // one of the pull; lateUpdate lights the flash only when it runs in that same frame.
    m_LastFrameShot = static_cast<int>(time().frameCount);
    WeaponClips::playRewound(weaponAnim, "ShotgunFire");
}

void ShotGunScriptNEW::KickBack() { WeaponAim::kickBack(kickGO, kickUpside, kickSideways, random()); }

void ShotGunScriptNEW::lateUpdate() {
    // No `allowed` argument, so the flash shows at the sights as well as at the hip.
    MuzzleFlash::lateUpdate(muzzleFlash, muzzleLight, m_LastFrameShot, static_cast<int>(time().frameCount), random());
}

// ---- dry fire and reload ---------------------------------------------------------------------

Routine ShotGunScriptNEW::OutOfAmmo() {
    // `playing` limits a hammered trigger to one click per 0.2 s; a running reload silences it
    // altogether.
    if (reloading || playing) co_return;
    RunningFlag clicking(playing);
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
    clicking.lower();
}

Routine ShotGunScriptNEW::Reload() {
    MagazineReload::Fields fields{&magazines, &bulletsLeft, &bulletsPerMag, &reloading};
    MagazineReload::Look look{weaponAnim, "ShotgunReload", 0.8f, soundReload};
    // reload_ outlives each call, and its inFlight flag is what turns away a second reload while
    // the first one waits.
    co_await reload_.run(this, fields, look, reloadTime);
}

// ---- draw and put away -----------------------------------------------------------------------

Routine ShotGunScriptNEW::DrawWeapon() {
    // `reloading` is handed over too: a put-away in the middle of a reload leaves it up, and the
    // end of the draw clears it, or the gun would refuse to fire.
    WeaponDraw::Flags flags{&draw, &reloading, &selected};
    co_await WeaponDraw::run(this, flags, weaponAnim, soundDraw, drawTime);
}

void ShotGunScriptNEW::Deselect() {
    selected = false;
    // Set at once rather than glided. The aim toggle is left as it is, so an aim left on is still
    // on at the next draw.
    object().setLocalPosition(hipPosition);
}

// ---- aim -------------------------------------------------------------------------------------

void ShotGunScriptNEW::Aiming() { aimingc = !aimingc; }

void ShotGunScriptNEW::update() {
    // A reload forces the hip without touching aimingc, so the gun goes back to the sights by
    // itself when the reload ends.
    const float dt = time().deltaTime;
    // Running does not lower the shotgun; only the toggle and a reload do. Its spread never changes.
    WeaponAim::Turn turn =
        WeaponAim::glide(object(), aimingc && !reloading, hipPosition, aimPosition, curVect, aiming, aimSpeed, dt);
    if (turn.leftSights) WeaponAim::showRenderers(object(), true, false);
    // Comes after the glide, which is handed `aiming` and keeps it current, so the zoom follows
    // this frame's state.
    WeaponAim::zoomCameras(mainCamera, weaponCamera, aiming, FOV, zoomSpeed, 120.0f, 100.0f, dt);
}

void ShotGunScriptNEW::onGUI() {
    if (!selected) return;
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    // The second number is spare magazines, not shells: 5 / 3 means five shells loaded and three
    // full magazines.
    WeaponHud::ammoLine(gui, "Ammo : ", bulletsLeft, " / ", magazines);
    if (!aiming) WeaponHud::centredHalf(gui, crosshair);
}
