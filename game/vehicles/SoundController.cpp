#include "game/vehicles/SoundController.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/vehicles/Drivetrain.h"
#include "game/vehicles/CarController.h"

#include <cmath>

using namespace rm;

bool SoundController::playerIn = false;

RM_DESCRIBE(SoundController, "SoundController") {
    c.field("engine", &SoundController::engine);
    c.field("skid", &SoundController::skid);
    c.property<bool>(
        "playerIn", [](const SoundController&) { return SoundController::playerIn; }, [](SoundController&, bool) {},
        false);
    c.state("emit", &SoundController::emit);
    c.state("engineSource", &SoundController::engineSource);
    c.state("skidSource", &SoundController::skidSource);
    c.state("car", &SoundController::car);
    c.state("drivetrain", &SoundController::drivetrain);
}

AudioSource* SoundController::makePlayer(const AudioClip* clip) {
    SceneObject& player = world().createObject("audio", &object());
    player.setLocalPosition(Vec3(0.0f));
    player.setLocalRotation(math::identity());
    auto* source = player.addComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->loop = true;
    source->volume = 0;
    source->play();
    return source;
}

void SoundController::start() {
    engineSource = Ref<AudioSource>(makePlayer(engine));
    skidSource = Ref<AudioSource>(makePlayer(skid));
    car = Ref<CarController>(getComponent<CarController>());
    drivetrain = Ref<Drivetrain>(getComponent<Drivetrain>());
}

void SoundController::update() {
    if (AudioSource* e = engineSource.get()) {
        const Drivetrain* d = drivetrain.get();
        if (playerIn && d) {
            // An engine without a top speed sits at the loop's base pitch.
            e->pitch = d->maxRPM != 0 ? d->rpm * 1.3f / d->maxRPM + 0.5f : 0.5f;
            e->volume = d->throttle * 0.6f + 0.4f;
        } else {
            e->pitch = 0;
            e->volume = 0;
        }
    }
    const CarController* c = car.get();
    float skidVolume = c ? math::clamp01(std::abs(c->slipVelo()) * 0.2f - 0.5f) : 0.0f;
    if (AudioSource* s = skidSource.get()) s->volume = skidVolume;
    emit = skidVolume > 0.1f;
}
