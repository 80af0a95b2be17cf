#pragma once
// The helicopter on its root object: a normalised rotor speed, fuel burnt while the rotor turns,
// lift and steering torques in every physics step, self-levelling, turning rotor models and
// fading blade pictures, and the fuel display.
#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"

namespace rm {
class AudioClip;
class GUISkin;
}  // namespace rm

class HelicopterController : public rm::Component {
    RM_COMPONENT_CLASS(HelicopterController)
public:
    rm::ObjectRef main_Rotor_GameObject;
    rm::ObjectRef tail_Rotor_GameObject;
    float max_Rotor_Force = 22241.107f;
    static float max_Rotor_Velocity;  // degrees per second, class-wide
    float rotor_Velocity = 0;
    float rotor_Rotation = 0;
    float max_tail_Rotor_Force = 15000.0f;
    float max_Tail_Rotor_Velocity = 2200.0f;
    float tail_Rotor_Velocity = 0;
    float tail_Rotor_Rotation = 0;
    float forward_Rotor_Torque_Multiplier = 0.5f;
    float sideways_Rotor_Torque_Multiplier = 0.5f;
    static bool main_Rotor_Active;  // class-wide
    static bool tail_Rotor_Active;  // class-wide
    float fuel = 100;
    rm::ObjectRef noFuelSoundGO;
    const rm::AudioClip* rotatorSound = nullptr;
    rm::ObjectRef rotatorTextureGO1;
    rm::ObjectRef rotatorTextureGO2;
    rm::ObjectRef bladesTextureGO;
    float alpha = 0;
    const rm::GUISkin* mySkin = nullptr;
    bool grounded = false;
    bool damaged = false;
    bool controlsEnabled = false;
    rm::RaycastHit hit;
    float rayDistance = 3;
    rm::ObjectRef PlayerInCar;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onGUI() override;
    void onCollisionEnter(const rm::Collision&) override { groundTest(); }
    void onCollisionStay(const rm::Collision&) override { groundTest(); }

private:
    void groundTest();
    void setNoFuelSound(bool on);
};
