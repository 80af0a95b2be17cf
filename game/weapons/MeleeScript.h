#pragma once
// A hand weapon such as an axe or a knife. A press of the fire button starts a swing: the hit clip
// at once, the swing sound at 0.3 s, and at 0.5 s one short ray from the weapon itself decides what
// was struck; the weapon is ready again 1 s after the press. No ammunition, no aiming.
#include "engine/core/Component.h"
#include "engine/core/Value.h"

#include <string>

namespace rm {
class AudioClip;
class GUISkin;
class Texture;
}  // namespace rm

class MeleeScript : public rm::Component {
    RM_COMPONENT_CLASS(MeleeScript)
public:
    rm::ObjectRef weaponAnim;
    std::string idleAnim = "Idle";
    float meleeAttackRange = 3.0f;
    float meleeDamage = 300.0f;
    const rm::AudioClip* meleeSlash = nullptr;
    rm::ObjectRef meleeHitUntagged;
    rm::ObjectRef meleeHitEnemy;
    bool inAttack = false;
    std::string axeHit = "HitAnim";
    std::string DrawAnimation = "DrawAXE";
    const rm::AudioClip* soundDraw = nullptr;
    const rm::AudioClip* soundAxeSlash = nullptr;
    const rm::Texture* crosshair = nullptr;
    const rm::GUISkin* mySkin = nullptr;
    float force = 400.0f;
    bool selected = false;
    rm::LayerMask layerMask;
    bool draw = false;  // set when a draw starts; nothing clears or reads it

    // Engine entries.
    void start() override;
    void update() override;  // the idle clip between swings
    void onGUI() override;   // crosshair

    rm::Routine MeleeAttack();
    rm::Routine MeleeAttackHit();
    rm::Routine DrawWeapon();
    void Deselect();
    void CheckFireSemi();
};
