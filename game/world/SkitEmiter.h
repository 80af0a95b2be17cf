#pragma once
// Carries a car's sound controller and the particle emitters at its four wheels (front left, front
// right, rear left, rear right) for whoever wants to find them through it. It does nothing itself.
#include "engine/core/Component.h"

namespace rm {
class ParticleEmitter;
}
class SoundController;

class SkitEmiter : public rm::Component {
    RM_COMPONENT_CLASS(SkitEmiter)
public:
    rm::Ref<SoundController> skid;
    rm::Ref<rm::ParticleEmitter> emiterFL;
    rm::Ref<rm::ParticleEmitter> emiterFR;
    rm::Ref<rm::ParticleEmitter> emiterRL;
    rm::Ref<rm::ParticleEmitter> emiterRR;
};
