#include "game/weapons/WeaponScriptNEW.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/services/NotificationHub.h"
#include "game/core/OneShotAudio.h"

#include <algorithm>
#include <cmath>

using namespace rm;

RM_DESCRIBE(WeaponScriptNEW, "WeaponScriptNEW") {
    c.about("The general firearm: two fire modes, magazines, reload, draw, aim, recoil, its HUD, an optional launcher.");
    using W = WeaponScriptNEW;
    c.field("Name", &W::Name);
    c.field("Description", &W::Description);
    c.field("currentMode", &W::currentMode);
    c.field("firstMode", &W::firstMode);
    c.field("secondMode", &W::secondMode);
    c.field("ammoMode", &W::ammoMode);
    c.field("canReloadLauncher", &W::canReloadLauncher);
    c.field("soundDraw", &W::soundDraw);
    c.field("soundFire", &W::soundFire);
    c.field("soundReload", &W::soundReload);
    c.field("soundEmpty", &W::soundEmpty);
    c.field("switchModeSound", &W::switchModeSound);
    c.field("weaponAnim", &W::weaponAnim);
    c.field("Concrete", &W::Concrete);
    c.field("Wood", &W::Wood);
    c.field("Metal", &W::Metal);
    c.field("Dirt", &W::Dirt);
    c.field("Blood", &W::Blood);
    c.field("untagged", &W::untagged);
    c.field("layerMask", &W::layerMask);
    c.field("muzzleFlash", &W::muzzleFlash);
    c.field("muzzleLight", &W::muzzleLight);
    c.field("damage", &W::damage);
    c.field("bulletsPerMag", &W::bulletsPerMag);
    c.field("magazines", &W::magazines);
    c.state("fireRate", &W::fireRate);
    c.field("fireRateFirstMode", &W::fireRateFirstMode);
    c.field("fireRateSecondMode", &W::fireRateSecondMode);
    c.field("reloadTime", &W::reloadTime);
    c.field("reloadAnimSpeed", &W::reloadAnimSpeed);
    c.field("drawTime", &W::drawTime);
    c.field("range", &W::range);
    c.field("force", &W::force);
    c.state("baseInaccuracy", &W::baseInaccuracy);
    c.field("baseInaccuracyAIM", &W::baseInaccuracyAIM);
    c.field("baseInaccuracyHIP", &W::baseInaccuracyHIP);
    c.field("inaccuracyIncreaseOverTime", &W::inaccuracyIncreaseOverTime);
    c.field("inaccuracyDecreaseOverTime", &W::inaccuracyDecreaseOverTime);
    c.state("maximumInaccuracy", &W::maximumInaccuracy);
    c.field("maxInaccuracyHIP", &W::maxInaccuracyHIP);
    c.field("maxInaccuracyAIM", &W::maxInaccuracyAIM);
    c.state("triggerTime", &W::triggerTime);
    c.field("hipPosition", &W::hipPosition);
    c.field("aimPosition", &W::aimPosition);
    c.state("aiming", &W::aiming);
    c.state("curVect", &W::curVect);
    c.field("aimSpeed", &W::aimSpeed);
    c.field("zoomSpeed", &W::zoomSpeed);
    c.field("FOV", &W::FOV);
    c.state("bulletsLeft", &W::bulletsLeft);
    c.state("m_LastFrameShot", &W::m_LastFrameShot);
    c.state("nextFireTime", &W::nextFireTime);
    c.field("reloading", &W::reloading);
    c.state("draw", &W::draw);
    c.state("weaponCamera", &W::weaponCamera);
    c.state("mainCamera", &W::mainCamera);
    c.state("playing", &W::playing);
    c.field("selected", &W::selected);
    c.state("player", &W::player);
    c.state("isFiring", &W::isFiring);
    c.state("bursting", &W::bursting);
    c.state("aimingc", &W::aimingc);
    c.field("shotsPerBurst", &W::shotsPerBurst);
    c.field("burstTime", &W::burstTime);
    c.field("mySkin", &W::mySkin);
    c.field("projectilePrefab", &W::projectilePrefab);
    c.field("projectileSpeed", &W::projectileSpeed);
    c.field("projectiles", &W::projectiles);
    c.field("launchPosition", &W::launchPosition);
    c.field("fireLauncherAnimGO", &W::fireLauncherAnimGO);
    c.field("soundReloadLauncher", &W::soundReloadLauncher);
    c.state("launcjerReload", &W::launcjerReload);
    c.field("launcherReloadTime", &W::launcherReloadTime);
    c.field("reloadlauncher", &W::reloadlauncher);
    c.state("rocket", &W::rocket);
    c.field("kickGO", &W::kickGO);
    c.field("kickUpside", &W::kickUpside);
    c.field("kickSideways", &W::kickSideways);
    c.field("crosshairFirstModeHorizontal", &W::crosshairFirstModeHorizontal);
    c.field("crosshairFirstModeVertical", &W::crosshairFirstModeVertical);
    c.field("crosshairSecondMode", &W::crosshairSecondMode);
    c.state("adjustMaxCroshairSize", &W::adjustMaxCroshairSize);
    c.state("canSwicthMode", &W::canSwicthMode);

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

    // The glide and the zoom divide by these; zero would put the weapon at an undefined place.
    c.validate([](const W& w, std::vector<FieldProblem>& out) {
        if (!(w.aimSpeed > 0.0f)) out.push_back({"aimSpeed", "must be greater than 0 (seconds one glide takes)"});
        if (!(w.zoomSpeed > 0.0f)) out.push_back({"zoomSpeed", "must be greater than 0 (it divides the zoom rates)"});
    });
}

float WeaponScriptNEW::now() const { return static_cast<float>(time().time); }

bool WeaponScriptNEW::firesBullets() const {
    auto bullets = [](fireMode m) { return m == fireMode::semi || m == fireMode::auto_ || m == fireMode::burst; };
    return bullets(firstMode) || bullets(secondMode);
}

bool WeaponScriptNEW::hasLauncher() const { return firstMode == fireMode::launcher || secondMode == fireMode::launcher; }

// ---- start -----------------------------------------------------------------------------------

void WeaponScriptNEW::start() {
    auto& hub = NotificationHub::DefaultCenter(world());
    hub.AddObserver(this, "CheckFireSemi");
    hub.AddObserver(this, "Reload");
    hub.AddObserver(this, "SwitchMode");
    hub.AddObserver(this, "Aiming");

    weaponCamera = ObjectRef(world().findWithTag("WeaponCamera"));
    mainCamera = ObjectRef(world().findWithTag("MainCamera"));
    player = ObjectRef(world().findWithTag("Player"));
    showMuzzleFlash(false);

    aiming = false;
    bulletsLeft = bulletsPerMag;
    currentMode = firstMode;
    fireRate = fireRateFirstMode;
    if (firstMode == fireMode::launcher) rocket = ObjectRef(world().find("RPGrocket"));
    // From here on `magazines` counts loose bullets.
    if (ammoMode == Ammo::Bullets) magazines = magazines * bulletsPerMag;
}

// ---- fire requests ---------------------------------------------------------------------------

void WeaponScriptNEW::CheckFireSemi() {
    if (!selected) return;
    // Each test reads the mode again, as a request may change it on the way.
    if (currentMode == fireMode::semi) fireSemi();
    if (currentMode == fireMode::auto_) fireSemi();
    if (currentMode == fireMode::launcher) fireLauncher();
    if (currentMode == fireMode::burst) startRoutine(fireBurst());
    if (bulletsLeft > 0) isFiring = true;
}

bool WeaponScriptNEW::fireRateAllows() {
    float t = now();
    // A long pause must not bank shots: the first request after it fires at once, the next one a
    // whole fire rate later.
    if (nextFireTime < t - fireRate) nextFireTime = t - time().deltaTime;
    return nextFireTime < t;
}

void WeaponScriptNEW::fireSemi() {
    if (reloading || bulletsLeft <= 0) {
        if (bulletsLeft == 0) startRoutine(OutOfAmmo());
        return;
    }
    if (fireRateAllows()) {
        startRoutine(fireOneBullet());  // the shot's own refusal test still sees the old time
        nextFireTime = now() + fireRate;
    }
}

void WeaponScriptNEW::fireLauncher() {
    if (reloading || projectiles <= 0) {
        if (projectiles == 0) startRoutine(OutOfAmmo());
        return;
    }
    if (fireRateAllows()) {
        fireProjectile();
        nextFireTime = now() + fireRate;
    }
}

Routine WeaponScriptNEW::fireBurst() {
    int shotCounter = 0;
    if (reloading || bursting || bulletsLeft <= 0) {
        if (bulletsLeft <= 0) startRoutine(OutOfAmmo());
        co_return;
    }
    if (!fireRateAllows()) {
        bursting = false;
        co_return;
    }
    // A burst that runs dry keeps its timing but fires nothing; nothing here tests `reloading`.
    while (shotCounter < shotsPerBurst) {
        bursting = true;
        ++shotCounter;
        if (bulletsLeft > 0) startRoutine(fireOneBullet());
        co_await waitSeconds(burstTime);
    }
    nextFireTime = now() + fireRate;
    bursting = false;
}

// ---- the hit-scan shot -----------------------------------------------------------------------

Routine WeaponScriptNEW::fireOneBullet() {
    if (nextFireTime > now() || draw) {
        if (bulletsLeft <= 0) startRoutine(OutOfAmmo());
        co_return;
    }
    // A small random spread, scaled by the current spread value, in the firearm's own axes.
    float a = random().range(-0.01f, 0.01f);
    float b = random().range(-0.01f, 0.01f);
    Vec3 direction = object().transformDirection(Vec3(a * triggerTime, b * triggerTime, 1.0f));
    // Shots leave from the weapon holder, not from the model's muzzle.
    SceneObject* holder = object().parent();
    Vec3 origin = holder ? holder->position() : object().position();

    auto& physics = PhysicsWorld::of(world());
    RaycastHit hit;
    if (physics.rayCast(origin, direction, hit, range, layerMask)) {
        Vec3 contact = hit.point;
        Quat contactRotation = math::fromToRotation(math::up(), hit.normal);
        if (RigidBody* body = hit.rigidBody.get()) body->addForceAtPosition(direction * force, hit.point);
        SceneObject* target = hit.object.get();
        Collider* collider = hit.collider.get();
        const std::string tag = target ? target->tag() : std::string();
        const ObjectRef* effect = impactEffectFor(tag);
        bool enemy = tag == "Enemy";
        if (effect && *effect) world().spawn(*effect, contact, contactRotation, target);  // moves and goes with it
        if ((effect || tag == "canBeUsed" || enemy) && collider) {
            static const MessageName kApplyDamage("ApplyDamage");
            collider->object().sendMessageUpwards(kApplyDamage, damage, SendOptions::DontRequireReceiver);
        }
        if (enemy) {
            co_await waitSeconds(0.01f);
            // The world may have changed meanwhile (the enemy replaced by its dead body): only the
            // stored contact and line of fire are used from here on.
            if (Blood) world().spawn(Blood, contact, contactRotation);
            RaycastHit again;
            if (physics.rayCast(origin, direction, again, range, layerMask))
                if (RigidBody* body = again.rigidBody.get()) body->addForceAtPosition(direction * force, again.point);
        }
    }

    PlayAudioClip(soundFire, object().position(), 0.7f);
    m_LastFrameShot = static_cast<int>(time().frameCount);
    playFireClip();
    KickBack();
    --bulletsLeft;
}

AudioSource* WeaponScriptNEW::PlayAudioClip(const AudioClip* clip, Vec3 position, float volume) {
    return playOneShotAudio(world(), clip, position, volume);
}

void WeaponScriptNEW::playOnSource(const AudioClip* clip) {
    if (auto* source = getComponent<AudioSource>()) {
        source->clip = clip;
        source->play();
    }
}

void WeaponScriptNEW::playOneShotOnSource(const AudioClip* clip) {
    if (auto* source = getComponent<AudioSource>()) source->playOneShot(clip);
}

const ObjectRef* WeaponScriptNEW::impactEffectFor(const std::string& tag) const {
    if (tag == "Untagged") return &untagged;
    if (tag == "Concrete") return &Concrete;
    if (tag == "Wood") return &Wood;
    if (tag == "Metal") return &Metal;
    if (tag == "Dirt") return &Dirt;
    return nullptr;
}

void WeaponScriptNEW::showMuzzleFlash(bool on) {
    if (Renderer* flash = muzzleFlash.get()) flash->setEnabled(on);
    if (Light* light = muzzleLight.get()) light->setEnabled(on);
}

void WeaponScriptNEW::lateUpdate() {
    // Visible for exactly the frame of a shot, at a new angle each time.
    if (m_LastFrameShot == static_cast<int>(time().frameCount)) {
        if (Renderer* flash = muzzleFlash.get())
            flash->object().setLocalRotation(math::angleAxis(random().range(0.0f, 360.0f), math::forward()));
        showMuzzleFlash(true);
    } else {
        showMuzzleFlash(false);
    }
}

// ---- launcher --------------------------------------------------------------------------------

void WeaponScriptNEW::fireProjectile() {
    if (projectiles <= 0 || draw || launcjerReload) return;
    SceneObject* at = launchPosition.get();
    Vec3 pos = at ? at->position() : object().position();
    Quat rot = at ? at->rotation() : object().rotation();
    SceneObject* copy = world().spawn(projectilePrefab, pos, rot);
    if (Animation* a = animationOf(fireLauncherAnimGO)) a->play("FireGL");
    if (copy) {
        if (auto* body = copy->getComponent<RigidBody>())
            body->setVelocity(object().transformDirection(Vec3(0.0f, 0.0f, projectileSpeed)));
        // The projectile leaves from inside the player's capsule; it must not hit it.
        SceneObject* p = world().findWithTag("Player");
        Collider* own = copy->getComponentInChildren<Collider>();
        Collider* playerCollider = p ? p->root()->getComponent<Collider>() : nullptr;
        if (own && playerCollider) PhysicsWorld::of(world()).ignoreCollision(*own, *playerCollider);
    }
    --projectiles;
    if (canReloadLauncher) startRoutine(ReloadLauncher());
}

void WeaponScriptNEW::showRocket(bool on) {
    if (SceneObject* r = rocket.get())
        for (Renderer* renderer : r->getComponentsInChildren<Renderer>(true)) renderer->setEnabled(on);
}

Routine WeaponScriptNEW::ReloadLauncher() {
    if (projectiles <= 0) {
        if (rocket && projectiles == 0) showRocket(false);
        co_return;
    }
    launcjerReload = true;
    canSwicthMode = false;
    startRoutine(DisableProjectileRenderer());
    co_await waitSeconds(0.5f);
    playOneShotOnSource(soundReloadLauncher);
    setClipSpeed(reloadlauncher, 1.2f);
    if (Animation* a = animationOf(weaponAnim)) a->play(reloadlauncher);
    co_await waitSeconds(launcherReloadTime);
    canSwicthMode = true;
    launcjerReload = false;
}

Routine WeaponScriptNEW::DisableProjectileRenderer() {
    showRocket(false);
    co_await waitSeconds(launcherReloadTime / 1.5f);
    showRocket(true);
}

void WeaponScriptNEW::EnableProjectileRenderer() { showRocket(true); }

// ---- dry fire and reload ---------------------------------------------------------------------

Routine WeaponScriptNEW::OutOfAmmo() {
    if (reloading || playing) co_return;
    playing = true;
    PlayAudioClip(soundEmpty, object().position(), 0.7f);
    // Nothing sets the speed back: later shots play "Fire" at double speed too.
    setClipSpeed("Fire", 2.0f);
    playFireClip();
    co_await waitSeconds(0.2f);
    playing = false;
}

Animation* WeaponScriptNEW::animationOf(const ObjectRef& target) {
    SceneObject* o = target.get();
    return o ? o->getComponent<Animation>() : nullptr;
}

void WeaponScriptNEW::setClipSpeed(std::string_view clip, float speed) {
    if (Animation* a = animationOf(weaponAnim))
        if (AnimationState* s = a->state(clip)) s->speed = speed;
}

void WeaponScriptNEW::playFireClip() {
    if (Animation* a = animationOf(weaponAnim)) {
        a->rewind("Fire");
        a->play("Fire");
    }
}

void WeaponScriptNEW::playAlone(std::string_view clip) {
    if (Animation* a = animationOf(weaponAnim)) {
        a->play(clip, PlayMode::StopAll);
        a->crossFade(clip);
    }
}

void WeaponScriptNEW::playReloadClipAndSound() {
    setClipSpeed("Reload", reloadAnimSpeed);
    playAlone("Reload");
    playOneShotOnSource(soundReload);
}

Routine WeaponScriptNEW::Reload() {
    if (ammoMode == Ammo::Magazines) {
        if (reloading) co_return;
        reloading = true;
        canSwicthMode = false;
        if (magazines > 0 && bulletsLeft != bulletsPerMag) {
            playReloadClipAndSound();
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
    if (magazines <= 0 || bulletsLeft == bulletsPerMag) co_return;
    canSwicthMode = false;
    reloading = true;
    playReloadClipAndSound();
    bool plenty = magazines > bulletsPerMag;
    co_await waitSeconds(reloadTime);
    if (plenty) {
        magazines -= bulletsPerMag - bulletsLeft;
        bulletsLeft = bulletsPerMag;
    } else {
        int n = bulletsPerMag;
        if (n < magazines) n = magazines;
        else if (n > magazines + bulletsLeft) n = magazines + bulletsLeft;
        magazines = magazines + bulletsLeft - n;
        bulletsLeft = n;
    }
    canSwicthMode = true;
    reloading = false;
}

// ---- fire modes ------------------------------------------------------------------------------

void WeaponScriptNEW::SwitchMode() {
    if (secondMode == fireMode::none || !canSwicthMode) return;
    if (currentMode == firstMode) startRoutine(SecondFireMode());
    else startRoutine(FirstFireMode());
}

void WeaponScriptNEW::setModeSwitching() {
    canSwicthMode = false;
    selected = false;  // no fire requests and no display while the switch runs
}

void WeaponScriptNEW::finishModeSwitch(fireMode mode, float rate) {
    currentMode = mode;
    fireRate = rate;
    selected = true;
    canSwicthMode = true;
}

Routine WeaponScriptNEW::SecondFireMode() {
    setModeSwitching();
    playOnSource(switchModeSound);
    if (Animation* a = animationOf(weaponAnim)) a->play("SwitchAnim");
    co_await waitSeconds(0.6f);
    finishModeSwitch(secondMode, fireRateSecondMode);
}

Routine WeaponScriptNEW::FirstFireMode() {
    setModeSwitching();
    if (Animation* a = animationOf(weaponAnim)) {
        a->rewind("SwitchAnim");
        a->play("SwitchAnim");
    }
    playOnSource(switchModeSound);
    co_await waitSeconds(0.6f);
    finishModeSwitch(firstMode, fireRateFirstMode);
}

// ---- draw and put away -----------------------------------------------------------------------

Routine WeaponScriptNEW::DrawWeapon() {
    draw = true;
    canSwicthMode = false;
    playOnSource(soundDraw);
    playAlone("Draw");
    co_await waitSeconds(drawTime);
    draw = false;
    reloading = false;
    canSwicthMode = true;
    selected = true;
}

void WeaponScriptNEW::Deselect() {
    selected = false;
    object().setLocalPosition(hipPosition);
}

// ---- aim, spread, recoil ---------------------------------------------------------------------

void WeaponScriptNEW::Aiming() { aimingc = !aimingc; }

float WeaponScriptNEW::playerSpeed() const {
    SceneObject* p = player.get();
    if (!p) return 0.0f;
    if (auto* body = p->getComponent<RigidBody>()) return math::length(body->velocity());
    // A player walking by the character capsule has no rigid body; its capsule knows the speed.
    if (auto* capsule = p->getComponent<CharacterCapsule>()) return math::length(capsule->velocity());
    return 0.0f;
}

void WeaponScriptNEW::zoom(const ObjectRef& cameraObj, float rate, float limit, bool narrowing) {
    SceneObject* o = cameraObj.get();
    Camera* cam = o ? o->getComponent<Camera>() : nullptr;
    if (!cam) return;
    const float dt = time().deltaTime;
    cam->fieldOfView = narrowing ? std::max(cam->fieldOfView - rate * dt, limit) : std::min(cam->fieldOfView + rate * dt, limit);
}

void WeaponScriptNEW::update() {
    const float dt = time().deltaTime;
    // Glide: linear, `aimSpeed` seconds from wherever it began; a reversal starts a new glide.
    Vec3 pos = object().localPosition();
    if (!aimingc || input().getButton("Run") || reloading) {
        if (aiming) {
            aiming = false;
            curVect = hipPosition - pos;
        }
        if (math::distance(pos, hipPosition) < math::length(curVect) / aimSpeed * dt)
            object().setLocalPosition(hipPosition);
        else
            object().setLocalPosition(pos + curVect / aimSpeed * dt);
    } else {
        if (!aiming) {
            aiming = true;
            curVect = aimPosition - pos;
        }
        if (pos != aimPosition) {
            if (math::distance(pos, aimPosition) >= math::length(curVect) / aimSpeed * dt)
                object().setLocalPosition(pos + curVect / aimSpeed * dt);
            else
                object().setLocalPosition(aimPosition);
        }
    }

    if (aiming) {
        baseInaccuracy = baseInaccuracyAIM;
        maximumInaccuracy = maxInaccuracyAIM;
        zoom(mainCamera, static_cast<float>(FOV) / zoomSpeed, static_cast<float>(FOV), true);
        zoom(weaponCamera, 40.0f / zoomSpeed, 40.0f, true);
    } else {
        baseInaccuracy = baseInaccuracyHIP;
        maximumInaccuracy = maxInaccuracyHIP;
        zoom(mainCamera, 120.0f, 60.0f, false);
        zoom(weaponCamera, 100.0f, 50.0f, false);
    }

    // The spread moves by whole steps per frame, not scaled by the frame time.
    float v = playerSpeed();
    if (v > 3.0f) triggerTime += inaccuracyDecreaseOverTime;
    if (isFiring) triggerTime += inaccuracyIncreaseOverTime;
    else if (v < 3.0f) triggerTime -= inaccuracyDecreaseOverTime;
    if (triggerTime >= maximumInaccuracy) triggerTime = maximumInaccuracy;
    if (triggerTime <= baseInaccuracy) triggerTime = baseInaccuracy;  // the lower bound wins

    if (nextFireTime > now()) isFiring = false;
}

void WeaponScriptNEW::KickBack() {
    SceneObject* kick = kickGO.get();
    if (!kick) return;
    Vec3 e = kick->localEulerAngles();
    e.x -= kickUpside;
    e.y -= random().range(-kickSideways, kickSideways);
    kick->setLocalEulerAngles(e);
}

void WeaponScriptNEW::onGUI() {
    if (!selected) return;
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    const int W = gui.screenWidth();
    const int H = gui.screenHeight();
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    const GUIStyle* value = gui.customStyle(0);  // the skin's label style stands in without one

    if (firesBullets()) {
        bool loose = ammoMode == Ammo::Bullets;
        gui.label({w - 200, h - 35, 200, 80}, loose ? "Bullets : " : "Ammo : ");
        gui.label({w - 110, h - 35, 200, 80}, std::to_string(bulletsLeft), value);
        gui.label({w - 80, h - 35, 200, 80}, (loose ? " |  " : " / ") + std::to_string(magazines));
    }
    if (firstMode != fireMode::none || secondMode != fireMode::none) {
        gui.label({w - 200, h - 65, 200, 80}, "Firing Mode :");
        gui.label({w - 110, h - 65, 200, 80}, rmEnumName(currentMode), value);
    }
    if (hasLauncher()) {
        gui.label({w - 200, h - 95, 200, 80}, "Projectiles : ");
        gui.label({w - 110, h - 95, 200, 80}, std::to_string(projectiles), value);
    }
    if (aiming) return;  // no crosshair at the sights

    if (crosshairFirstModeHorizontal && currentMode != fireMode::launcher) {
        // Whole-pixel halves; the arms move out with the spread.
        const int tw = crosshairFirstModeHorizontal->width;
        const int th = crosshairFirstModeHorizontal->height;
        const float s = triggerTime * adjustMaxCroshairSize;
        const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
        const float left = static_cast<float>((W - tw) / 2);
        const float top = static_cast<float>((H - th) / 2);
        gui.drawTexture({static_cast<float>((tw + W) / 2) + s, top, fw, fh}, crosshairFirstModeHorizontal);
        gui.drawTexture({left, static_cast<float>((th + H) / 2) + s, fw, fh}, crosshairFirstModeVertical);
        gui.drawTexture({left - s - fw, top, fw, fh}, crosshairFirstModeHorizontal);
        gui.drawTexture({left, top - s - fh, fw, fh}, crosshairFirstModeVertical);
    }
    if (crosshairSecondMode && currentMode == fireMode::launcher) {
        const int hw = crosshairSecondMode->width / 2;
        const int hh = crosshairSecondMode->height / 2;
        gui.drawTexture({static_cast<float>((W - hw) / 2), static_cast<float>((H - hh) / 2), static_cast<float>(hw),
                         static_cast<float>(hh)},
                        crosshairSecondMode);
    }
}
