/*
 * Decides whether a contact makes a footstep and plays it. judge() filters by ground, speed and
 * tag and starts stepOn(), which clears the shared step flag, plays a random clip and sets the
 * flag again after the step length. While the flag is down, judge() ignores further contacts, and
 * that alone sets the rhythm.
 */
#include "game/player/FootStepSounds.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

using namespace rm;

RM_DESCRIBE(FootStepSounds, "FootStepSounds") {
    c.about("What both footstep components share: the surfaces' clips and the step lengths; on its own it plays nothing.");
    c.field("concrete", &FootStepSounds::concrete).means("step clips on \"Concrete\" and on untagged ground");
    c.field("wood", &FootStepSounds::wood).means("step clips on \"Wood\"");
    c.field("dirt", &FootStepSounds::dirt).means("step clips on \"Dirt\"");
    c.field("metal", &FootStepSounds::metal).means("step clips on \"Metal\"");
    c.field("audioStepLengthWalk", &FootStepSounds::audioStepLengthWalk).means("seconds from one walking step to the next");
    c.field("audioStepLengthRun", &FootStepSounds::audioStepLengthRun).means("seconds from one running step to the next");
    c.state("step", &FootStepSounds::step).means("a new step may start; false while one sounds");
    c.method<&FootStepSounds::WalkOnConcrete>("WalkOnConcrete");
    c.method<&FootStepSounds::RunOnConcrete>("RunOnConcrete");
    c.method<&FootStepSounds::WalkOnWood>("WalkOnWood");
    c.method<&FootStepSounds::RunOnWood>("RunOnWood");
    c.method<&FootStepSounds::WalkOnDirt>("WalkOnDirt");
    c.method<&FootStepSounds::RunOnDirt>("RunOnDirt");
    c.method<&FootStepSounds::WalkOnMetal>("WalkOnMetal");
    c.method<&FootStepSounds::RunOnMetal>("RunOnMetal");
}

void FootStepSounds::judge(bool grounded, float s, std::string_view tag, float walkLow, float walkHigh, float runLow) {
    if (!grounded || !step) return;
    bool walking = s > walkLow && s < walkHigh;
    bool running = s > runLow;
    if (!walking && !running) return;
    int surface;
    if (tag == "Concrete" || tag == "Untagged") surface = Concrete;
    else if (tag == "Wood") surface = Wood;
    else if (tag == "Dirt") surface = Dirt;
    else if (tag == "Metal") surface = Metal;
    else return;
    // The walking row of a surface comes before its running row.
    startRoutine(stepOn(surface, !walking));
}

Routine FootStepSounds::stepOn(int surface, bool running) {
    // Cleared before the wait, so that contacts arriving during this step cannot start another
    // one.
    step = false;
    // The order must match the Surface enum, whose value is the index here.
    const std::vector<const AudioClip*>* sets[] = {&concrete, &wood, &dirt, &metal};
    const auto& clips = *sets[surface];
    // The check for an empty set also protects the draw below, which would have no valid index to
    // return.
    if (auto* source = getComponent<AudioSource>(); source && !clips.empty()) {
        source->clip = clips[static_cast<std::size_t>(random().range(0, static_cast<int>(clips.size())))];
        source->volume = running ? 0.3f : 0.1f;
        source->play();
    }
    co_await waitSeconds(running ? audioStepLengthRun : audioStepLengthWalk);
    step = true;
}
