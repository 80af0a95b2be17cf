/*
 * Runs a firearm from requests that arrive as notifications and messages. CheckFireSemi sends a
 * fire request down the path of the current mode, and shots, reloads, draws and mode switches run
 * as routines that hold each other off through shared flags such as reloading, draw, selected and
 * canSwicthMode. nextFireTime is the common clock of the firing paths. update() moves the weapon
 * between hip and sights and keeps the spread, which the next shot and the crosshair both read.
 * start() has to run first, since it fills the magazine and settles what magazines counts.
 */
#include "game/weapons/WeaponScriptNEW.h"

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

RM_DESCRIBE(WeaponScriptNEW, "WeaponScriptNEW") {
    c.about("The general firearm: two fire modes, magazines, reload, draw, aim, recoil, its HUD, an optional launcher.");
    using W = WeaponScriptNEW;
    c.field("Name", &W::Name).means("display name; the game does not read it");
    c.field("Description", &W::Description).means("free text; the game does not read it");
    c.field("currentMode", &W::currentMode).means("the active fire mode; set to firstMode when the weapon starts");
    c.field("firstMode", &W::firstMode).means("the mode the weapon starts in");
    c.field("secondMode", &W::secondMode).means("the mode SwitchMode changes to; none: one mode, no switching");
    c.field("ammoMode", &W::ammoMode).means("Magazines: magazines counts spare full magazines; Bullets: loose spare bullets");
    c.field("canReloadLauncher", &W::canReloadLauncher).means("reload the launcher by itself after every projectile");
    c.field("soundDraw", &W::soundDraw).means("played when the weapon is drawn");
    c.field("soundFire", &W::soundFire).means("played at the weapon for every shot");
    c.field("soundReload", &W::soundReload).means("played when a reload starts");
    c.field("soundEmpty", &W::soundEmpty).means("dry-fire click on an empty magazine");
    c.field("switchModeSound", &W::switchModeSound).means("played when the fire mode switches");
    c.field("weaponAnim", &W::weaponAnim).means("the animated model: clips Draw, Reload, Fire, SwitchAnim and the launcher reload");
    c.field("Concrete", &W::Concrete).means("impact effect spawned on surfaces tagged Concrete");
    c.field("Wood", &W::Wood).means("impact effect spawned on surfaces tagged Wood");
    c.field("Metal", &W::Metal).means("impact effect spawned on surfaces tagged Metal");
    c.field("Dirt", &W::Dirt).means("impact effect spawned on surfaces tagged Dirt");
    c.field("Blood", &W::Blood).means("effect spawned where a shot hits an enemy");
    c.field("untagged", &W::untagged).means("impact effect spawned on untagged surfaces");
    c.field("layerMask", &W::layerMask).means("layers the shot ray can hit; empty: shots hit nothing");
    c.field("muzzleFlash", &W::muzzleFlash).means("model shown, turned at random, in the frame of each shot");
    c.field("muzzleLight", &W::muzzleLight).means("light switched on in the frame of each shot");
    c.field("damage", &W::damage).means("hit points taken per hit");
    c.field("bulletsPerMag", &W::bulletsPerMag).means("magazine capacity, bullets");
    c.field("magazines", &W::magazines).means("spare ammunition, counted as ammoMode says");
    c.state("fireRate", &W::fireRate).means("seconds between shots of the active mode");
    c.field("fireRateFirstMode", &W::fireRateFirstMode).means("seconds between shots in the first mode");
    c.field("fireRateSecondMode", &W::fireRateSecondMode).means("seconds between shots in the second mode");
    c.field("reloadTime", &W::reloadTime).means("seconds a reload takes");
    c.field("reloadAnimSpeed", &W::reloadAnimSpeed).means("playback speed of the Reload clip");
    c.field("drawTime", &W::drawTime).means("seconds from draw until the weapon can fire");
    c.field("range", &W::range).means("shot range, metres");
    c.field("force", &W::force).means("push given to a hit rigid body");
    c.state("baseInaccuracy", &W::baseInaccuracy).means("the spread's lower bound in force (hip or aim value)");
    c.field("baseInaccuracyAIM", &W::baseInaccuracyAIM).means("resting spread at the sights");
    c.field("baseInaccuracyHIP", &W::baseInaccuracyHIP).means("resting spread at the hip");
    c.field("inaccuracyIncreaseOverTime", &W::inaccuracyIncreaseOverTime).means("spread added in each frame with a fire request");
    c.field("inaccuracyDecreaseOverTime", &W::inaccuracyDecreaseOverTime).means("spread lost per frame at rest; gained per frame when moving over 3 m/s");
    c.state("maximumInaccuracy", &W::maximumInaccuracy).means("the spread's upper bound in force (hip or aim value)");
    c.field("maxInaccuracyHIP", &W::maxInaccuracyHIP).means("widest spread at the hip");
    c.field("maxInaccuracyAIM", &W::maxInaccuracyAIM).means("widest spread at the sights");
    c.state("triggerTime", &W::triggerTime).means("the current spread: a shot strays up to 0.01 x this per metre, each side");
    c.field("hipPosition", &W::hipPosition).means("local position of the weapon at the hip");
    c.field("aimPosition", &W::aimPosition).means("local position of the weapon at the sights");
    c.state("aiming", &W::aiming).means("the weapon is at, or gliding to, the sights");
    c.state("curVect", &W::curVect).means("the current glide between hip and sights");
    c.field("aimSpeed", &W::aimSpeed).means("seconds the glide between hip and sights takes");
    c.field("zoomSpeed", &W::zoomSpeed).means("zooming to the sights runs at FOV / zoomSpeed degrees per second");
    c.field("FOV", &W::FOV).means("main camera field of view at the sights, degrees");
    c.state("bulletsLeft", &W::bulletsLeft).means("bullets in the magazine; full when the weapon starts");
    c.state("m_LastFrameShot", &W::m_LastFrameShot).means("frame number of the last shot, for the muzzle flash");
    c.state("nextFireTime", &W::nextFireTime).means("game time, seconds, before which no shot leaves");
    c.field("reloading", &W::reloading).means("a reload is running; the weapon sets it");
    c.state("draw", &W::draw).means("the draw is running");
    c.state("weaponCamera", &W::weaponCamera).means("the object tagged WeaponCamera, found at start");
    c.state("mainCamera", &W::mainCamera).means("the object tagged MainCamera, found at start");
    c.state("playing", &W::playing).means("the dry-fire click is running");
    c.field("selected", &W::selected).means("drawn and ready to fire; the weapon sets it");
    c.state("player", &W::player).means("the object tagged Player, found at start; its speed widens the spread");
    c.state("isFiring", &W::isFiring).means("a fire request came in since the last shot");
    c.state("bursting", &W::bursting).means("a burst is running");
    c.state("aimingc", &W::aimingc).means("the aim toggle that Aiming flips");
    c.field("shotsPerBurst", &W::shotsPerBurst).means("shots in one burst");
    c.field("burstTime", &W::burstTime).means("seconds between the shots of a burst");
    c.field("mySkin", &W::mySkin).means("skin of the ammunition display; its first custom style shows the values");
    c.field("projectilePrefab", &W::projectilePrefab).means("template of the projectile fired in launcher mode");
    c.field("projectileSpeed", &W::projectileSpeed).means("projectile launch speed, m/s");
    c.field("projectiles", &W::projectiles).means("projectiles carried");
    c.field("launchPosition", &W::launchPosition).means("object whose pose projectiles start from");
    c.field("fireLauncherAnimGO", &W::fireLauncherAnimGO).means("animated object that plays FireGL for each projectile");
    c.field("soundReloadLauncher", &W::soundReloadLauncher).means("played when the launcher reloads");
    c.state("launcjerReload", &W::launcjerReload).means("a launcher reload is running");
    c.field("launcherReloadTime", &W::launcherReloadTime).means("seconds of the launcher reload clip");
    c.field("reloadlauncher", &W::reloadlauncher).means("name of the launcher reload clip on weaponAnim");
    c.state("rocket", &W::rocket).means("the visible projectile model, the object named RPGrocket");
    c.field("kickGO", &W::kickGO).means("the pivot the recoil tips; empty: no recoil");
    c.field("kickUpside", &W::kickUpside).means("degrees each shot tips the weapon up");
    c.field("kickSideways", &W::kickSideways).means("largest random sideways kick per shot, degrees");
    c.field("crosshairFirstModeHorizontal", &W::crosshairFirstModeHorizontal).means("left and right crosshair arms for the bullet modes; empty: no crosshair");
    c.field("crosshairFirstModeVertical", &W::crosshairFirstModeVertical).means("upper and lower crosshair arms for the bullet modes");
    c.field("crosshairSecondMode", &W::crosshairSecondMode).means("crosshair for launcher mode; empty: none");
    c.state("adjustMaxCroshairSize", &W::adjustMaxCroshairSize).means("pixels the crosshair arms move out per unit of spread");
    c.state("canSwicthMode", &W::canSwicthMode).means("a mode switch may start now");

    // WeaponManager reaches DrawWeapon and Deselect by message, and start() subscribes to
    // CheckFireSemi, Reload, SwitchMode and Aiming, all by these strings; they have to stay the
    // same on both sides.
    c.method<&W::FirstFireMode>("FirstFireMode");
    c.method<&W::SecondFireMode>("SecondFireMode");
    c.method<&W::fireBurst>("fireBurst");
    c.method<&W::fireOneBullet>("fireOneBullet");
    c.method<&W::OutOfAmmo>("OutOfAmmo");
    c.method<&W::ReloadLauncher>("ReloadLauncher");
    c.method<&W::DisableProjectileRenderer>("DisableProjectileRenderer");
    c.method<&W::EnableProjectileRenderer>("EnableProjectileRenderer");
    c.method<&W::Reload>("Reload");
    c.method<&W::DrawWeapon>("DrawWeapon");
    c.method<&W::Deselect>("Deselect");
    c.method<&W::CheckFireSemi>("CheckFireSemi");
    c.method<&W::SwitchMode>("SwitchMode");
    c.method<&W::Aiming>("Aiming");

    // Both speeds are checked by WeaponAim, the same helper that update() hands them to.
    c.validate([](const W& w, std::vector<FieldProblem>& out) { WeaponAim::checkSpeeds(w.aimSpeed, w.zoomSpeed, out); });
}

// Each comparison with nextFireTime uses this one float clock, so the times set and the times
// tested are rounded alike.
float WeaponScriptNEW::now() const { return static_cast<float>(time().time); }

// Looks at both configured modes, not the active one, so a rifle with a launcher keeps its bullet
// display while the launcher is selected. Only launcher and none in both places give false.
bool WeaponScriptNEW::firesBullets() const {
    auto bullets = [](fireMode m) { return m == fireMode::semi || m == fireMode::auto_ || m == fireMode::burst; };
    return bullets(firstMode) || bullets(secondMode);
}

// Can be true together with firesBullets(), as for auto_ first and launcher second; onGUI then
// shows both rows.
bool WeaponScriptNEW::hasLauncher() const { return firstMode == fireMode::launcher || secondMode == fireMode::launcher; }

// ---- start -----------------------------------------------------------------------------------

void WeaponScriptNEW::start() {
    auto& hub = NotificationHub::DefaultCenter(world());
    hub.AddObserver(this, "CheckFireSemi");
    hub.AddObserver(this, "Reload");
    hub.AddObserver(this, "SwitchMode");
    hub.AddObserver(this, "Aiming");

    WeaponDraw::findView(*this, weaponCamera, mainCamera, &player);
    MuzzleFlash::show(muzzleFlash, muzzleLight, false);

    aiming = false;
    // The first magazine is a full one on top of magazines, not taken out of it.
    bulletsLeft = bulletsPerMag;
    currentMode = firstMode;
    fireRate = fireRateFirstMode;
    // Only a weapon that starts as a launcher looks for the model. For all others rocket stays
    // empty and showRocket does nothing.
    if (firstMode == fireMode::launcher) rocket = ObjectRef(world().find("RPGrocket"));
    // From here on `magazines` counts loose bullets.
    if (ammoMode == Ammo::Bullets) magazines = magazines * bulletsPerMag;
}

// ---- fire requests ---------------------------------------------------------------------------

void WeaponScriptNEW::CheckFireSemi() {
    // Deselect and a running mode switch lower selected, so requests sent in the meantime are
    // dropped, not stored.
    if (!selected) return;
    // Each test reads the mode again, as a request may change it on the way.
    if (currentMode == fireMode::semi) fireSemi();
    // Takes the same path as semi; the two differ here only in the fireRate in force, which
    // finishModeSwitch changes along with the mode.
    if (currentMode == fireMode::auto_) fireSemi();
    if (currentMode == fireMode::launcher) fireLauncher();
    if (currentMode == fireMode::burst) startRoutine(fireBurst());
    // Tells update() to widen the spread. Requests on an empty magazine do not raise it, so dry
    // clicks leave the aim alone.
    if (bulletsLeft > 0) isFiring = true;
}

// The one rate test for single shots, bursts and projectiles. Each path moves nextFireTime on
// itself after passing it.
bool WeaponScriptNEW::fireRateAllows() { return HitScanShot::rateAllows(nextFireTime, now(), fireRate, time().deltaTime); }

void WeaponScriptNEW::fireSemi() {
    if (reloading || bulletsLeft <= 0) {
        // OutOfAmmo itself stays silent during a reload, so a request made while reloading an
        // empty magazine gives no click.
        if (bulletsLeft == 0) startRoutine(OutOfAmmo());
        return;
    }
    if (fireRateAllows()) {
        startRoutine(fireOneBullet());  // the shot's own refusal test still sees the old time
        // A shot at 10.0 s with a fireRate of 0.1 holds the next one back until 10.1 s.
        nextFireTime = now() + fireRate;
    }
}

// The same shape as fireSemi, but counted in projectiles, so an empty magazine does not stop the
// launcher.
void WeaponScriptNEW::fireLauncher() {
    if (reloading || projectiles <= 0) {
        if (projectiles == 0) startRoutine(OutOfAmmo());
        return;
    }
    if (fireRateAllows()) {
        fireProjectile();
        // Moves on even if fireProjectile refused because of a draw or a launcher reload, so the
        // next attempt also waits for fireRate.
        nextFireTime = now() + fireRate;
    }
}

Routine WeaponScriptNEW::fireBurst() {
    int shotCounter = 0;
    // The test of bursting keeps a second request from starting a burst inside the one already
    // running.
    if (reloading || bursting || bulletsLeft <= 0) {
        if (bulletsLeft <= 0) startRoutine(OutOfAmmo());
        co_return;
    }
    if (!fireRateAllows()) {
        bursting = false;
        co_return;
    }
    // A burst that runs dry keeps its timing but fires nothing; nothing here tests `reloading`.
    // A burst cut short by a put-away must not leave the weapon refusing bursts after its next draw.
    RunningFlag burst(bursting);
    // With 3 shots and a burstTime of 0.1 s the shots leave at 0, 0.1 and 0.2 s, and the loop ends
    // at 0.3 s because the last shot is followed by a wait as well.
    while (shotCounter < shotsPerBurst) {
        ++shotCounter;
        if (bulletsLeft > 0) startRoutine(fireOneBullet());
        co_await waitSeconds(burstTime);
    }
    // Set only after the last shot: fireOneBullet refuses while nextFireTime lies ahead, so
    // setting it earlier would silence the rest of the burst. The pause of fireRate thus counts
    // from the end of the burst.
    nextFireTime = now() + fireRate;
    burst.lower();
}

// ---- the hit-scan shot -----------------------------------------------------------------------

Routine WeaponScriptNEW::fireOneBullet() {
    // Bullet paths have passed the rate test before coming here. This second test also stops shots
    // during the draw, which those paths do not look at.
    if (nextFireTime > now() || draw) {
        if (bulletsLeft <= 0) startRoutine(OutOfAmmo());
        co_return;
    }
    // A small random spread, scaled by the current spread value, in the firearm's own axes.
    HitScanShot shot;
    // At a spread of 3 the shot strays by up to 0.03 per metre to each side, so up to 0.3 m at 10
    // m. The offset is made in the weapon's own axes and then turned into world directions.
    shot.direction = object().transformDirection(HitScanShot::spread(random(), 0.01f, triggerTime));
    shot.origin = HitScanShot::holderOrigin(object());
    shot.range = range;
    shot.layerMask = layerMask;
    shot.force = force;
    shot.damage = damage;
    // Filled by position: the untagged effect comes first and Blood last. Swapping two entries
    // would give surfaces the wrong effect.
    shot.effects = {untagged, Concrete, Wood, Metal, Dirt, Blood};
    // The shot is a local of this routine, so it stays alive while the hit is being worked out.
    // Sound, flash, recoil and the bullet count follow only after that.
    co_await HitScanShot::resolve(&world(), shot);

    PlayAudioClip(soundFire, object().position(), 0.7f);
    // lateUpdate compares this with the running frame number, so the flash shows in the frame of
    // the shot and goes out in a later one without a timer.
    m_LastFrameShot = static_cast<int>(time().frameCount);
    WeaponClips::playRewound(weaponAnim, "Fire");
    KickBack();
    // Counted at the very end, so a shot refused at the top costs no bullet.
    --bulletsLeft;
}

AudioSource* WeaponScriptNEW::PlayAudioClip(const AudioClip* clip, Vec3 position, float volume) {
    return playOneShotAudio(world(), clip, position, volume);
}

// Runs for the muzzle flash alone and needs no state of its own beyond the frame number that
// fireOneBullet stores.
void WeaponScriptNEW::lateUpdate() {
    MuzzleFlash::lateUpdate(muzzleFlash, muzzleLight, m_LastFrameShot, static_cast<int>(time().frameCount), random());
}

// ---- launcher --------------------------------------------------------------------------------

void WeaponScriptNEW::fireProjectile() {
    // Refuses silently; the click for an empty launcher is given by fireLauncher before it gets
    // here.
    if (projectiles <= 0 || draw || launcjerReload) return;
    // Without a launch position the projectile starts from the weapon's own position and rotation.
    SceneObject* at = launchPosition.get();
    Vec3 pos = at ? at->position() : object().position();
    Quat rot = at ? at->rotation() : object().rotation();
    SceneObject* copy = world().spawn(projectilePrefab, pos, rot);
    if (Animation* a = WeaponClips::animationOf(fireLauncherAnimGO)) a->play("FireGL");
    if (copy) {
        // The velocity follows the weapon's forward axis, while the pose comes from
        // launchPosition: turning that object changes how the projectile is oriented, not where it
        // flies.
        if (auto* body = copy->getComponent<RigidBody>())
            body->setVelocity(object().transformDirection(Vec3(0.0f, 0.0f, projectileSpeed)));
        // The projectile leaves from inside the player's capsule; it must not hit it.
        SceneObject* p = world().findWithTag("Player");
        Collider* own = copy->getComponentInChildren<Collider>();
        // The collider is looked up on the root of the player's tree, because the tagged object
        // need not be the one that carries it.
        Collider* playerCollider = p ? p->root()->getComponent<Collider>() : nullptr;
        if (own && playerCollider) PhysicsWorld::of(world()).ignoreCollision(*own, *playerCollider);
    }
    --projectiles;
    // Started after the count has gone down, so that firing the last projectile, 1 to 0, takes the
    // empty branch of ReloadLauncher and hides the rocket.
    if (canReloadLauncher) startRoutine(ReloadLauncher());
}

// Switches the renderers and leaves the object itself active, so only its look changes. Without a
// rocket it does nothing.
void WeaponScriptNEW::showRocket(bool on) {
    if (SceneObject* r = rocket.get())
        for (Renderer* renderer : r->getComponentsInChildren<Renderer>(true)) renderer->setEnabled(on);
}

Routine WeaponScriptNEW::ReloadLauncher() {
    // With nothing left to load there is no reload, no sound and no waiting. The rocket stays
    // hidden until EnableProjectileRenderer is called, as WeaponManager does when rockets are
    // picked up.
    if (projectiles <= 0) {
        if (rocket && projectiles == 0) showRocket(false);
        co_return;
    }
    // Cut short by a put-away, the reload must not leave the launcher refusing to fire for good
    // (the draw gives back `canSwicthMode`, not this).
    RunningFlag reload(launcjerReload);
    // Holds off SwitchMode for the whole reload, so the launcher clip and the mode clip do not run
    // into each other on weaponAnim.
    canSwicthMode = false;
    // Started but not awaited, so it runs beside this routine. With a launcherReloadTime of 3 s
    // the rocket is back after 3 / 1.5 = 2 s, while the launcher is ready after 0.5 + 3 = 3.5 s.
    startRoutine(DisableProjectileRenderer());
    co_await waitSeconds(0.5f);
    WeaponClips::playOneShotOnSource(*this, soundReloadLauncher);
    WeaponClips::setSpeed(weaponAnim, reloadlauncher, 1.2f);
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) a->play(reloadlauncher);
    co_await waitSeconds(launcherReloadTime);
    canSwicthMode = true;
    reload.lower();
}

Routine WeaponScriptNEW::DisableProjectileRenderer() {
    // Shown again however the wait ends: put away before the rocket is back, the next draw must not
    // come out with an empty tube.
    AtRoutineEnd showAgain([this] { showRocket(true); });
    showRocket(false);
    co_await waitSeconds(launcherReloadTime / 1.5f);
}

void WeaponScriptNEW::EnableProjectileRenderer() { showRocket(true); }

// ---- dry fire and reload ---------------------------------------------------------------------

Routine WeaponScriptNEW::OutOfAmmo() {
    // Fire requests may come faster than the click lasts; while playing is up, further ones are
    // ignored, which limits the click to one in 0.2 s.
    if (reloading || playing) co_return;
    RunningFlag clicking(playing);
    PlayAudioClip(soundEmpty, object().position(), 0.7f);
    // Nothing sets the speed back: later shots play "Fire" at double speed too.
    WeaponClips::setSpeed(weaponAnim, "Fire", 2.0f);
    WeaponClips::playRewound(weaponAnim, "Fire");
    co_await waitSeconds(0.2f);
    clicking.lower();
}

// Shared by both ways of reloading. The speed is set on the clip before it starts, and the waiting
// is left to Reload, so reloadAnimSpeed does not change how long a reload takes.
void WeaponScriptNEW::playReloadClipAndSound() {
    WeaponClips::setSpeed(weaponAnim, "Reload", reloadAnimSpeed);
    WeaponClips::playAlone(weaponAnim, "Reload");
    WeaponClips::playOneShotOnSource(*this, soundReload);
}

// Has two separate ways of counting. In Magazines mode a whole spare magazine replaces the old
// one; in Bullets mode the magazine is topped up from a pool of loose bullets and none are lost.
Routine WeaponScriptNEW::Reload() {
    if (ammoMode == Ammo::Magazines) {
        if (reloading) co_return;
        // Raised before the first wait, so a second request that comes in meanwhile ends at the
        // test above, and the fire paths refuse as well.
        reloading = true;
        canSwicthMode = false;
        // With no spare magazine or a full one the wait is skipped and the flags go up and down in
        // one go; isFiring is still cleared.
        if (magazines > 0 && bulletsLeft != bulletsPerMag) {
            playReloadClipAndSound();
            // The magazine is paid for after the wait, so a reload cut short by a put-away takes
            // nothing from the spares.
            co_await waitSeconds(reloadTime);
            // The bullets left in the old magazine go with it.
            --magazines;
            bulletsLeft = bulletsPerMag;
        }
        reloading = false;
        canSwicthMode = true;
        isFiring = false;
        co_return;
    }
    if (reloading) co_return;
    // Tested before any flag is raised, so a refused reload changes nothing at all in this mode.
    if (magazines <= 0 || bulletsLeft == bulletsPerMag) co_return;
    canSwicthMode = false;
    reloading = true;
    playReloadClipAndSound();
    bool plenty = magazines > bulletsPerMag;
    co_await waitSeconds(reloadTime);
    if (plenty) {
        // With 30 per magazine, 12 left and 90 spare, 18 bullets move over: 72 spare and 30
        // loaded.
        magazines -= bulletsPerMag - bulletsLeft;
        bulletsLeft = bulletsPerMag;
    } else {
        // Here n is the number of bullets that will be loaded. With 30 per magazine, 5 left and 10
        // spare, n drops from 30 to 15, leaving 0 spare and 15 loaded. With 5 left and 30 spare, n
        // stays 30 and 5 remain spare.
        int n = bulletsPerMag;
        if (n < magazines) n = magazines;
        else if (n > magazines + bulletsLeft) n = magazines + bulletsLeft;
        // Must come before bulletsLeft is overwritten, since it needs the old count. Spare and
        // loaded bullets together stay the same.
        magazines = magazines + bulletsLeft - n;
        bulletsLeft = n;
    }
    canSwicthMode = true;
    reloading = false;
}

// ---- fire modes ------------------------------------------------------------------------------

void WeaponScriptNEW::SwitchMode() {
    // canSwicthMode is down during a reload, a launcher reload, a draw and a switch already under
    // way, so none of them can be interrupted by a mode change.
    if (secondMode == fireMode::none || !canSwicthMode) return;
    if (currentMode == firstMode) startRoutine(SecondFireMode());
    else startRoutine(FirstFireMode());
}

void WeaponScriptNEW::setModeSwitching() {
    canSwicthMode = false;
    selected = false;  // no fire requests and no display while the switch runs
}

// Mode and rate change together, so no shot is timed with the other mode's rate. Raising selected
// is what lets fire requests and the display through again.
void WeaponScriptNEW::finishModeSwitch(fireMode mode, float rate) {
    currentMode = mode;
    fireRate = rate;
    selected = true;
    canSwicthMode = true;
}

Routine WeaponScriptNEW::SecondFireMode() {
    setModeSwitching();
    WeaponClips::playOnSource(*this, switchModeSound);
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) a->play("SwitchAnim");
    // The old mode stays current for these 0.6 s. A switch cut short by a put-away therefore
    // leaves both mode and rate as they were.
    co_await waitSeconds(0.6f);
    finishModeSwitch(secondMode, fireRateSecondMode);
}

Routine WeaponScriptNEW::FirstFireMode() {
    setModeSwitching();
    if (Animation* a = WeaponClips::animationOf(weaponAnim)) {
        // Both directions use the same clip; on the way back it is set to its beginning first, so
        // it plays in full.
        a->rewind("SwitchAnim");
        a->play("SwitchAnim");
    }
    WeaponClips::playOnSource(*this, switchModeSound);
    co_await waitSeconds(0.6f);
    finishModeSwitch(firstMode, fireRateFirstMode);
}

// ---- draw and put away -----------------------------------------------------------------------

Routine WeaponScriptNEW::DrawWeapon() {
    canSwicthMode = false;
    // The helper works on the weapon's own flags through these pointers, so the fire tests see
    // each change while the draw is still running.
    WeaponDraw::Flags flags{&draw, &reloading, &selected};
    co_await WeaponDraw::run(this, flags, weaponAnim, soundDraw, drawTime);
    canSwicthMode = true;
}

void WeaponScriptNEW::Deselect() {
    selected = false;
    // Puts the weapon back at the hip at once, without a glide, so the next draw does not start
    // from the sights.
    object().setLocalPosition(hipPosition);
}

// ---- aim, spread, recoil ---------------------------------------------------------------------

void WeaponScriptNEW::Aiming() { aimingc = !aimingc; }

void WeaponScriptNEW::update() {
    const float dt = time().deltaTime;
    // aimingc keeps the player's wish while running or reloading overrides it, so the weapon
    // returns to the sights by itself afterwards.
    bool toSights = aimingc && !input().getButton("Run") && !reloading;
    WeaponAim::glide(object(), toSights, hipPosition, aimPosition, curVect, aiming, aimSpeed, dt);
    // The limits follow aiming, which glide has just brought up to date, and updateSpread needs
    // them below; the three steps have to stay in this order.
    baseInaccuracy = aiming ? baseInaccuracyAIM : baseInaccuracyHIP;
    maximumInaccuracy = aiming ? maxInaccuracyAIM : maxInaccuracyHIP;
    WeaponAim::zoomCameras(mainCamera, weaponCamera, aiming, FOV, zoomSpeed, 120.0f, 100.0f, dt);
    // Works on triggerTime in place. That value then scales both the stray of the next shot and
    // the opening of the crosshair, so the display matches the aim.
    WeaponAim::updateSpread(triggerTime, isFiring, WeaponAim::playerSpeed(player), baseInaccuracy, maximumInaccuracy,
                            inaccuracyIncreaseOverTime, inaccuracyDecreaseOverTime);
    // Cleared only after updateSpread has read it, so a request that led to a shot still widens
    // the spread for a frame.
    if (nextFireTime > now()) isFiring = false;
}

void WeaponScriptNEW::KickBack() { WeaponAim::kickBack(kickGO, kickUpside, kickSideways, random()); }

void WeaponScriptNEW::onGUI() {
    // Hides the whole display during a mode switch as well as when the weapon is put away.
    if (!selected) return;
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    const float w = static_cast<float>(gui.screenWidth()), h = static_cast<float>(gui.screenHeight());
    const GUIStyle* value = gui.customStyle(0);  // the skin's label style stands in without one

    // The rows stand 35, 65 and 95 pixels above the bottom edge, each with its own condition; a
    // row that is left out leaves its place empty and the others do not move.
    if (firesBullets()) {
        bool loose = ammoMode == Ammo::Bullets;
        // With 12 loaded the line reads like 12 / 3 for spare magazines and 12 | 90 for loose
        // bullets, so the separator shows which way magazines is counted.
        WeaponHud::ammoLine(gui, loose ? "Bullets : " : "Ammo : ", bulletsLeft, loose ? " |  " : " / ", magazines);
    }
    if (firstMode != fireMode::none || secondMode != fireMode::none) {
        gui.label({w - 200, h - 65, 200, 80}, "Firing Mode :");
        gui.label({w - 110, h - 65, 200, 80}, rmEnumName(currentMode), value);
    }
    if (hasLauncher()) {
        gui.label({w - 200, h - 95, 200, 80}, "Projectiles : ");
        gui.label({w - 110, h - 95, 200, 80}, std::to_string(projectiles), value);
    }
    // Stands after the text rows on purpose: at the sights the counts stay visible and only the
    // crosshair goes.
    if (aiming) return;  // no crosshair at the sights

    // The arms move out with the spread.
    if (currentMode != fireMode::launcher)
        WeaponHud::spreadCrosshair(gui, crosshairFirstModeHorizontal, crosshairFirstModeVertical,
                                   triggerTime * adjustMaxCroshairSize);
    else
        WeaponHud::centredHalf(gui, crosshairSecondMode);
}
