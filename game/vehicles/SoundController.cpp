/*
 * Plays a car's engine and skid loops. start makes one looping, silent player for each under the
 * car, and from then on update only moves pitch and volume. The engine follows the drivetrain and
 * the class-wide playerIn, which CarController writes; the skid follows the mean slip from the
 * CarController on the same object, whether or not someone drives.
 */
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
    c.about("The car's engine loop, pitched by the engine speed while someone drives, and its skid loop, loud with the slip.");
    c.field("engine", &SoundController::engine).means("the engine loop");
    c.field("skid", &SoundController::skid).means("the tyre-skid loop");
    c.property<bool>(
        "playerIn", [](const SoundController&) { return SoundController::playerIn; }, [](SoundController&, bool) {},
        false).means("someone drives; one value for the class, written by every CarController each frame");
    c.field("emit", &SoundController::emit).means("the skid sound is louder than 0.1 (set every frame)");
    c.field("engineSource", &SoundController::engineSource).means("the engine loop's player, made at start (a value set here is replaced)");
    c.field("skidSource", &SoundController::skidSource).means("the skid loop's player, made at start (a value set here is replaced)");
    c.field("car", &SoundController::car).means("the CarController of the same object, found at start (a value set here is replaced)");
    c.field("drivetrain", &SoundController::drivetrain).means("the Drivetrain of the same object, found at start (a value set here is replaced)");
}

// The child sits at the car's origin and so moves with it. Volume starts at 0, so the loop is not
// heard before update sets a level.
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
        // Zero rpm gives pitch 0.5, half of maxRPM 1.15 and maxRPM itself 1.8.
        if (playerIn && d) {
            // An engine without a top speed sits at the loop's base pitch.
            e->pitch = d->maxRPM != 0 ? d->rpm * 1.3f / d->maxRPM + 0.5f : 0.5f;
            // Runs from 0.4 to 1 for a throttle of 0 to 1, and dips after a gear change because
            // CarController fades the throttle it passes on.
            e->volume = d->throttle * 0.6f + 0.4f;
        } else {
            e->pitch = 0;
            e->volume = 0;
        }
    }
    const CarController* c = car.get();
    // Silent up to a mean slip of 2.5 m/s, half volume at 5 and full from 7.5; emit turns true
    // above 3.
    float skidVolume = c ? math::clamp01(std::abs(c->slipVelo()) * 0.2f - 0.5f) : 0.0f;
    if (AudioSource* s = skidSource.get()) s->volume = skidVolume;
    emit = skidVolume > 0.1f;
}
