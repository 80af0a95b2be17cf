#pragma once
// The hand grenade in the player's hand. Holding "Fire" pulls the pin and charges the throw from 0
// up to powerBarFullWidth; letting go above half throws a copy of `grenade` from spawnPos along its
// forward axis with a force of power x throwForce, letting go at or below half puts the pin back.
// The bar falls back at twice the charging speed, and a new charge starts only once it is under 5.
#include "engine/core/Component.h"

namespace rm {
class AudioClip;
class GUISkin;
class Renderer;
class RigidBody;
class Texture;
class Animation;
}  // namespace rm

class GrenadeScript : public rm::Component {
    RM_COMPONENT_CLASS(GrenadeScript)
public:
    rm::ObjectRef weaponAnim;                    // carries the hand's clips
    std::string DrawAnimation = "DrawAXE";
    std::string grenadeThrow = "GrenadeThrow";
    std::string grenadePull = "GrenadePull";     // holds its last frame once played
    const rm::AudioClip* soundDraw = nullptr;
    int grenadeCount = 3;
    float throwForce = 15.0f;                    // per unit of power
    float powerIncreaseSpeed = 80.0f;            // per second while charging
    float powerBarFullWidth = 100.0f;
    rm::Ref<rm::RigidBody> grenade;              // the template thrown
    rm::ObjectRef spawnPos;                      // where, and its forward axis is the direction
    rm::Ref<rm::Renderer> grenadeRenderer;       // the grenade in the hand
    const rm::Texture* crosshair = nullptr;
    const rm::GUISkin* mySkin = nullptr;
    float thePower = 0.0f;
    bool increasing = false;
    bool throwingGrenade = false;
    bool selected = false;

    void start() override;
    void update() override;
    void onGUI() override;

    rm::Routine DrawWeapon();
    void Deselect() { selected = false; }
    rm::Routine ThrowGrenade(float power);

    // The power as the HUD shows it: a whole number and "%".
    static std::string powerText(float power);

private:
    rm::Animation* hand() const;
    void setClipSpeed(const std::string& clip, float speed) const;
    void showGrenade(bool on);
};
