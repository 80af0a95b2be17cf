#pragma once
// The pellet gun. It follows the general firearm closely — drawn and put away by the weapon manager,
// fired, aimed and reloaded through the touch buttons' notifications, the same glide and zoom, each
// pellet a hit-scan shot — but it is a class of its own: one fire mode, spare ammunition in whole
// magazines only, and a fixed spread. A pull spends one shell and kicks once, however many pellets
// leave.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "game/weapons/MagazineReload.h"

namespace rm {
class AudioClip;
class GUISkin;
class Light;
class Renderer;
class Texture;
}  // namespace rm

class ShotGunScriptNEW : public rm::Component {
    RM_COMPONENT_CLASS(ShotGunScriptNEW)
public:
    const rm::AudioClip* soundDraw = nullptr;
    const rm::AudioClip* soundFire = nullptr;
    const rm::AudioClip* soundReload = nullptr;
    rm::ObjectRef soundGO;
    const rm::AudioClip* soundEmpty = nullptr;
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
    int pelletsPerShot = 10;
    int damage = 50;
    int bulletsPerMag = 50;
    int magazines = 5;
    float fireRate = 0.1f;
    float reloadTime = 3.0f;
    float drawTime = 1.5f;
    float range = 250.0f;
    float force = 200.0f;
    float inacuracy = 0.2f;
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
    bool aimingc = false;
    rm::ObjectRef player;
    const rm::GUISkin* mySkin = nullptr;
    rm::ObjectRef kickGO;
    float kickUpside = 0.5f;
    float kickSideways = 0.5f;
    const rm::Texture* crosshair = nullptr;

    // Engine entries.
    void start() override;
    void update() override;      // glide and zoom
    void lateUpdate() override;  // muzzle flash
    void onGUI() override;       // ammunition and crosshair

    void CheckFireSemi();
    rm::Routine FireOneShot();  // one pellet
    rm::Routine OutOfAmmo();
    rm::Routine Reload();
    void KickBack();
    rm::Routine DrawWeapon();
    void Deselect();
    void Aiming();

private:
    float now() const;
    MagazineReload reload_;
};
