#pragma once
// The car's two loops: the engine, pitched by the engine speed and heard only while someone
// drives, and the tyres' skid, loud with the wheels' slip.
#include "engine/core/Component.h"

namespace rm {
class AudioClip;
class AudioSource;
class Drivetrain;
}  // namespace rm
class CarController;

class SoundController : public rm::Component {
    RM_COMPONENT_CLASS(SoundController)
public:
    const rm::AudioClip* engine = nullptr;
    const rm::AudioClip* skid = nullptr;
    // Written every frame by every CarController; with several cars the last one updated decides.
    static bool playerIn;
    bool emit = false;
    rm::Ref<rm::AudioSource> engineSource;
    rm::Ref<rm::AudioSource> skidSource;
    rm::Ref<CarController> car;
    rm::Ref<rm::Drivetrain> drivetrain;

    void start() override;
    void update() override;

private:
    rm::AudioSource* makePlayer(const rm::AudioClip* clip);
};
