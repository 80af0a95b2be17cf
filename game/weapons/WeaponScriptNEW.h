#pragma once
// The general firearm: rifles, pistols and rifles with an under-barrel launcher are all one of these
// with different settings. It is driven from outside only: the touch buttons' notifications
// ("CheckFireSemi", "Reload", "SwitchMode", "Aiming") and the weapon manager's `DrawWeapon` and
// `Deselect`. The object sits under the player's weapon holder, whose position is the origin of
// every shot.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rm {
class Animation;
class AudioClip;
class AudioSource;
class GUISkin;
class Light;
class Renderer;
class Texture;
}  // namespace rm

class WeaponScriptNEW : public rm::Component {
    RM_COMPONENT_CLASS(WeaponScriptNEW)
public:
    // What a fire request does in each mode. `auto_` is "auto" in scenes and on the display.
    enum class fireMode : std::int32_t { none, semi, auto_, burst, launcher };
    // How `magazines` counts spare ammunition.
    enum class Ammo : std::int32_t { Magazines, Bullets };

    std::string Name;
    std::string Description;
    fireMode currentMode = fireMode::semi;
    fireMode firstMode = fireMode::semi;
    fireMode secondMode = fireMode::launcher;
    Ammo ammoMode = Ammo::Magazines;
    bool canReloadLauncher = false;
    const rm::AudioClip* soundDraw = nullptr;
    const rm::AudioClip* soundFire = nullptr;
    const rm::AudioClip* soundReload = nullptr;
    const rm::AudioClip* soundEmpty = nullptr;
    const rm::AudioClip* switchModeSound = nullptr;
    rm::ObjectRef weaponAnim;
    rm::ObjectRef Concrete;
    rm::ObjectRef Wood;
    rm::ObjectRef Metal;
    rm::ObjectRef Dirt;
    rm::ObjectRef Blood;
    rm::ObjectRef untagged;
    rm::LayerMask layerMask;
    rm::Ref<rm::Renderer> muzzleFlash;
    rm::Ref<rm::Light> muzzleLight;
    int damage = 50;
    int bulletsPerMag = 50;
    int magazines = 5;
    float fireRate = 0.1f;
    float fireRateFirstMode = 0.1f;
    float fireRateSecondMode = 0.1f;
    float reloadTime = 3.0f;
    float reloadAnimSpeed = 1.2f;
    float drawTime = 1.5f;
    float range = 250.0f;
    float force = 200.0f;
    float baseInaccuracy = 0.0f;
    float baseInaccuracyAIM = 0.005f;
    float baseInaccuracyHIP = 1.5f;
    float inaccuracyIncreaseOverTime = 0.2f;
    float inaccuracyDecreaseOverTime = 0.5f;
    float maximumInaccuracy = 0.0f;
    float maxInaccuracyHIP = 5.0f;
    float maxInaccuracyAIM = 1.0f;
    float triggerTime = 0.05f;
    rm::Vec3 hipPosition{0.0f};
    rm::Vec3 aimPosition{0.0f};
    bool aiming = false;
    rm::Vec3 curVect{0.0f};
    float aimSpeed = 0.25f;
    float zoomSpeed = 0.5f;
    int FOV = 40;
    int bulletsLeft = 0;
    int m_LastFrameShot = -10;
    float nextFireTime = 0.0f;
    bool reloading = false;
    bool draw = false;
    rm::ObjectRef weaponCamera;
    rm::ObjectRef mainCamera;
    bool playing = false;
    bool selected = false;
    rm::ObjectRef player;
    bool isFiring = false;
    bool bursting = false;
    bool aimingc = false;
    int shotsPerBurst = 3;
    float burstTime = 0.07f;
    const rm::GUISkin* mySkin = nullptr;
    rm::ObjectRef projectilePrefab;
    float projectileSpeed = 30.0f;
    int projectiles = 20;
    rm::ObjectRef launchPosition;
    rm::ObjectRef fireLauncherAnimGO;
    const rm::AudioClip* soundReloadLauncher = nullptr;
    bool launcjerReload = false;
    float launcherReloadTime = 2.0f;
    std::string reloadlauncher = "reloadlauncher";
    rm::ObjectRef rocket;
    rm::ObjectRef kickGO;
    float kickUpside = 0.5f;
    float kickSideways = 0.5f;
    const rm::Texture* crosshairFirstModeHorizontal = nullptr;
    const rm::Texture* crosshairFirstModeVertical = nullptr;
    const rm::Texture* crosshairSecondMode = nullptr;
    float adjustMaxCroshairSize = 6.0f;
    bool canSwicthMode = true;

    // Engine entries.
    void start() override;
    void update() override;      // glide, zoom and spread
    void lateUpdate() override;  // muzzle flash
    void onGUI() override;       // ammunition, mode, projectiles, crosshair

    rm::Routine FirstFireMode();
    rm::Routine SecondFireMode();
    void fireSemi();
    void fireLauncher();
    rm::Routine fireBurst();
    rm::Routine fireOneBullet();
    // Plays a clip once at a world point on a temporary "One shot audio" object.
    rm::AudioSource* PlayAudioClip(const rm::AudioClip* clip, rm::Vec3 position, float volume);
    void fireProjectile();
    rm::Routine OutOfAmmo();
    rm::Routine ReloadLauncher();
    rm::Routine DisableProjectileRenderer();
    void EnableProjectileRenderer();
    rm::Routine Reload();
    void KickBack();
    rm::Routine DrawWeapon();
    void Deselect();
    void CheckFireSemi();
    void SwitchMode();
    void Aiming();

private:
    float now() const;
    bool fireRateAllows();
    bool firesBullets() const;  // one of the modes fires hit-scan shots
    bool hasLauncher() const;   // one of the modes is the launcher
    void showRocket(bool on);
    void playReloadClipAndSound();
    void setModeSwitching();
    void finishModeSwitch(fireMode mode, float rate);
};

RM_ENUM(WeaponScriptNEW::fireMode, "none", "semi", "auto", "burst", "launcher")
RM_ENUM(WeaponScriptNEW::Ammo, "Magazines", "Bullets")
