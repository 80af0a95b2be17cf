#pragma once
// The helicopter's health, on a child of its root: damage through ApplyDamage, burning and out of
// control from half health, and at zero an explosion, an optional wreck and the whole helicopter
// gone.
#include "engine/core/Component.h"

namespace rm {
class GUISkin;
}
class HelicopterController;

class HelicopterHealth : public rm::Component {
    RM_COMPONENT_CLASS(HelicopterHealth)
public:
    float maximumHitPoints = 100;
    float hitPoints = 100;
    rm::ObjectRef deadReplacement;
    float detonationDelay = 0;
    rm::ObjectRef explosion;
    rm::ObjectRef particle;
    rm::Ref<HelicopterController> controllScript;
    const rm::GUISkin* mySkin = nullptr;
    bool callFunction = false;

    void update() override;
    void onGUI() override;
    void ApplyDamage(float damage);
    void Detonate();

private:
    void scheduleDetonation();
    bool scheduled_ = false;
};
