#include "game/enemies/ScoreManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "game/core/OneShotAudio.h"

using namespace rm;

RM_DESCRIBE(ScoreManager, "ScoreManager") {
    c.about("The level's score and rank, the hit marker after each hit, and their display.");
    c.state("currentScore", &ScoreManager::currentScore).means("points scored in this level");
    c.state("time", &ScoreManager::time).means("seconds left of the hit marker's fade");
    c.field("hitCrosshairTexture", &ScoreManager::hitCrosshairTexture).means("the hit marker, drawn at the centre of the screen");
    c.state("alphaHit", &ScoreManager::alphaHit).means("opacity of the hit marker");
    c.field("hitSound", &ScoreManager::hitSound).means("played on each hit that shows the marker");
    c.field("mySkin", &ScoreManager::mySkin).means("skin of the score display; its first custom style draws the numbers");
    c.field("pointsToNextRank", &ScoreManager::pointsToNextRank).means("score at which the rank next rises; each rise adds the score to it");
    c.state("rank", &ScoreManager::rank).means("the player's rank, shown as the level");
    c.field("rankSound", &ScoreManager::rankSound).means("played when the rank rises");
    c.method<&ScoreManager::DrawCrosshair>("DrawCrosshair");
    c.method<&ScoreManager::addScore>("addScore");
}

// The run's closing summary says where the score ended.
RM_SUMMARY_LINE(10, [](World& world) {
    ScoreManager* sm = ScoreManager::find(world);
    return sm ? "score " + std::to_string(sm->currentScore) + ", rank " + std::to_string(sm->rank) : std::string();
});

ScoreManager* ScoreManager::find(World& world) {
    // Every hit asks: the world's index of score managers, not a walk of the scene by name.
    for (ScoreManager* sm : world.objectsOfType<ScoreManager>())
        if (sm->object().name() == "ScoreManager") return sm;
    return nullptr;
}

Routine ScoreManager::DrawCrosshair() {
    // The routine belongs to the caller's object; the score manager itself may be gone by the
    // time the wait ends (a level change), so hold it by handle across the wait.
    Ref<ScoreManager> self(this);
    co_await waitSeconds(0.1f);
    ScoreManager* sm = self.get();
    if (!sm) co_return;
    sm->time = 1.0f;
    if (auto* source = sm->getComponent<AudioSource>()) source->playOneShot(sm->hitSound, 0.5f);
}

void ScoreManager::addScore(int value) {
    currentScore += value;
    if (currentScore < pointsToNextRank) return;
    // At most one rank per call, however many thresholds the points pass.
    ++rank;
    PlayAudioClip(rankSound, object().position(), 1.0f);
    pointsToNextRank += currentScore;
}

AudioSource* ScoreManager::PlayAudioClip(const AudioClip* clip, Vec3 position, float volume) {
    return playOneShotAudio(world(), clip, position, volume);
}

void ScoreManager::update() {
    if (time > 0.0f) time -= world().time().deltaTime;
    alphaHit = time;
}

void ScoreManager::onGUI() {
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    const int W = gui.screenWidth();
    const int H = gui.screenHeight();
    const float h = static_cast<float>(H);
    gui.label({40, h - 80, 100, 60}, " SCORE :");
    gui.label({100, h - 80, 160, 60}, std::to_string(currentScore), gui.customStyle(0));
    gui.label({40, h - 110, 100, 60}, " LVL :");
    gui.label({100, h - 110, 160, 60}, std::to_string(rank), gui.customStyle(0));
    // Drawn every pass; at an alpha of 0 or less it is simply invisible.
    gui.setColor({1, 1, 1, alphaHit});
    if (const Texture* t = hitCrosshairTexture)
        gui.drawTexture({static_cast<float>((W - t->width) / 2), static_cast<float>((H - t->height) / 2),
                         static_cast<float>(t->width), static_cast<float>(t->height)},
                        t);
}
