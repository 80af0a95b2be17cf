#pragma once
// A second scoped rifle, driven by the named input buttons rather than the touch controls: "Fire1"
// fires a shot per press, "Fire2" held aims, "Reload" reloads, releasing "Drop" asks to drop the
// weapon, and E while aiming holds the breath, which steadies the sway. Aimed, the main camera goes
// to 10 degrees and, with `useScopeTexture`, a full-screen scope replaces the model. Its rounds and
// spare clips belong to the class: every rifle in the run shares one pair of counts. It has no
// selected state and acts whenever its object is active.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <vector>

namespace rm {
class AudioClip;
class Light;
class Renderer;
class ScreenText;
class Texture;
}  // namespace rm

class SniperRifleScript : public rm::Component {
    RM_COMPONENT_CLASS(SniperRifleScript)
public:
    rm::Ref<rm::ScreenText> bulletGUI;
    rm::Ref<rm::ScreenText> clipsGUI;
    const rm::AudioClip* soundFire = nullptr;
    const rm::AudioClip* soundReload = nullptr;
    const rm::AudioClip* soundEmpty = nullptr;
    rm::ObjectRef fireReloadDraw;
    std::vector<rm::ObjectRef> Concrete;
    std::vector<rm::ObjectRef> Wood;
    std::vector<rm::ObjectRef> Metal;
    std::vector<rm::ObjectRef> Dirt;
    std::vector<rm::ObjectRef> Blood;
    rm::ObjectRef untagged;
    rm::ObjectRef rifleCrosshair;
    rm::LayerMask layerMask;
    rm::Ref<rm::Renderer> muzzleFlash;
    rm::Ref<rm::Light> muzzleLight;
    rm::ObjectRef aimMove;
    rm::ObjectRef aimMove2;
    float waitTime = 0.1f;
    int damage = 50;
    int bulletsPerClip = 50;
    int clips = 5;
    int reloadTime = 2;
    float drawTime = 1.0f;
    float fireRate = 0.1f;
    float range = 1000.0f;
    float force = 1500.0f;
    float baseInaccuracy = 0.01f;
    float inaccuracyIncreaseOverTime = 2.5f;
    float maximumInaccuracy = 3.0f;
    rm::ObjectRef recoilMod;
    rm::ObjectRef Kickback1;
    rm::ObjectRef Kickback2;
    float maxRecoil_x = -20.0f;
    float recoilSpeed = 10.0f;
    const rm::Texture* scopeTexture = nullptr;
    bool useScopeTexture = false;
    const rm::AudioClip* aimSound = nullptr;
    rm::ObjectRef pw;
    float aimSpeed = 0.25f;
    rm::Vec3 hipPosition{0.0f};
    rm::Vec3 aimPosition{0.0f};

    // One pair of counts for every rifle of the class, reset by each one that starts.
    static inline int bulletsLeft = 0;
    static inline int forClips = 0;

    float triggerTime = 0.02f;
    float kickback = 0.0f;
    float nextFireTime = 0.0f;
    bool aiming = false;
    bool inScope = false;
    float scopeTime = 0.0f;
    rm::Vec3 curVect{0.0f};
    bool reload = true;
    bool reloading = false;
    bool draw = false;
    bool holding = false;
    rm::ObjectRef weaponCamera;
    rm::ObjectRef mainCamera;

    // Engine entries.
    void start() override;
    void update() override;  // buttons, spread, glide and scope, recoil
    void onGUI() override;   // the scope picture

    rm::Routine DrawWeapon();
    void Fire();
    void FireOneShot();
    void KickBack();
    void aimStart();
    void aimStop();
    void setPosition();
    void Gui();
    rm::Routine Shoot();
    rm::Routine Empty();
    rm::Routine Reload();
    rm::Routine HoldBreath();
    int GetBulletsLeft() const { return bulletsLeft; }
    int GetClipsLeft() const { return forClips; }

private:
    float now() const;
    void setFieldsOfView(float main, float weapon);
    void showCrosshair(bool on);
    // The reload may be started twice (a press during the empty click's wait, then the click's own
    // start); this says one is already waiting, so the second does not spend a second clip.
    bool reloadInFlight_ = false;
};
