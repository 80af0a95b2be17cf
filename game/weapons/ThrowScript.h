#pragma once
// A ball thrown with "Fire": the power grows while the button is held (without a limit) and the
// ball leaves along spawnPos's forward axis with a force of power x shotForce when it is let go.
// The own sound source's pitch rises with the power.
#include "engine/core/Component.h"

namespace rm {
class AudioClip;
class RigidBody;
}  // namespace rm

class ThrowScript : public rm::Component {
    RM_COMPONENT_CLASS(ThrowScript)
public:
    float thePower = 0.0f;
    bool increasing = false;
    bool shooting = false;
    float barSpeed = 25.0f;           // power gained per second
    rm::Ref<rm::RigidBody> ball;      // the template thrown
    rm::ObjectRef spawnPos;
    float shotForce = 5.0f;           // per unit of power
    const rm::AudioClip* throwSound = nullptr;

    void update() override;
    void onGUI() override;
    void Shoot(float power);
    void DrawWeapon();
};
