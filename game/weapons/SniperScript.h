#pragma once
// A scoped rifle fired only through the touch controls. Aiming glides it to the sights; once the
// glide time has passed its meshes hide, the full-screen scope picture shows and the main camera
// zooms in. Each shot is one hit-scan shot turned in the main camera's axes, its spread following
// `triggerTime`, which grows while firing or moving and shrinks at rest.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "game/weapons/MagazineReload.h"

#include <cstdint>

namespace rm {
class AudioClip;
class AudioSource;
class GUISkin;
class Light;
class Renderer;
class Texture;
}  // namespace rm

class SniperScript : public rm::Component {
    RM_COMPONENT_CLASS(SniperScript)
public:
    // Both fire one shot per "CheckFireSemi"; `auto_` is "auto" in scenes.
    enum class FireMode : std::int32_t { semi, auto_ };

    FireMode Mode = FireMode::semi;
    const rm::AudioClip* soundFire = nullptr;
    const rm::AudioClip* soundReload = nullptr;
    const rm::AudioClip* soundEmpty = nullptr;
    const rm::AudioClip* soundDraw = nullptr;
    rm::ObjectRef weaponAnim;
    rm::ObjectRef Concrete;
    rm::ObjectRef Wood;
    rm::ObjectRef Metal;
    rm::ObjectRef Dirt;
    rm::ObjectRef untagged;
    rm::ObjectRef Blood;
    rm::LayerMask layerMask;
    rm::Ref<rm::Renderer> muzzleFlash;
    rm::Ref<rm::Light> muzzleLight;
    int damage = 50;
    int bulletsPerMag = 50;
    int magazines = 5;
    int reloadTime = 2;
    float drawTime = 1.0f;
    float fireRate = 0.1f;
    float range = 1000.0f;
    float force = 500.0f;
    float inaccuracyIncreaseOverTime = 0.01f;
    float inaccuracyDecreaseOverTime = 0.5f;
    float baseInaccuracyAIM = 0.005f;
    float maxInaccuracyAIM = 1.0f;
    float baseInaccuracyHIP = 1.5f;
    float maxInaccuracyHIP = 5.0f;
    rm::Vec3 hipPosition{0.0f};
    rm::Vec3 aimPosition{0.0f};
    float aimSpeed = 0.25f;
    const rm::Texture* scopeTexture = nullptr;
    float zoomSpeed = 0.5f;
    int FOV = 40;
    rm::ObjectRef kickGO;
    float kickUpside = 0.5f;
    float kickSideways = 0.5f;
    const rm::GUISkin* mySkin = nullptr;
    const rm::Texture* crosshairFirstModeHorizontal = nullptr;
    const rm::Texture* crosshairFirstModeVertical = nullptr;
    float adjustMaxCroshairSize = 6.0f;

    int bulletsLeft = 0;
    float baseInaccuracy = 0.0f;
    float maximumInaccuracy = 0.0f;
    float triggerTime = 0.05f;
    bool aiming = false;
    rm::Vec3 curVect{0.0f};
    float scopeTime = 0.0f;
    bool inScope = false;
    int m_LastFrameShot = -1;
    float nextFireTime = 0.0f;
    bool reloading = false;
    bool draw = false;
    rm::ObjectRef weaponCamera;
    rm::ObjectRef mainCamera;
    rm::ObjectRef player;
    bool selected = false;
    bool isFiring = false;
    bool playing = false;
    bool aimingc = false;

    // Engine entries.
    void start() override;
    void update() override;      // glide, scope, zoom and spread, while selected
    void lateUpdate() override;  // muzzle flash, never in the scope
    void onGUI() override;       // rounds, scope or crosshair, while selected

    rm::Routine DrawWeapon();
    void Deselect();
    void CheckFireSemi();
    void Aiming();
    rm::Routine Reload();
    void fireSniper();
    rm::Routine fireOneBullet();
    rm::Routine OutOfAmmo();
    void KickBack();
    rm::AudioSource* PlayAudioClip(const rm::AudioClip* clip, rm::Vec3 position, float volume);

private:
    float now() const;
    MagazineReload reload_;
};

RM_ENUM(SniperScript::FireMode, "semi", "auto")
