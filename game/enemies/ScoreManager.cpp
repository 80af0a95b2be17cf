#include "game/enemies/ScoreManager.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(ScoreManager, "ScoreManager") {
    c.state("currentScore", &ScoreManager::currentScore);
    c.state("time", &ScoreManager::time);
    c.state("alphaHit", &ScoreManager::alphaHit);
    c.field("pointsToNextRank", &ScoreManager::pointsToNextRank);
    c.state("rank", &ScoreManager::rank);
    c.method<&ScoreManager::DrawCrosshair>("DrawCrosshair");
    c.method<&ScoreManager::addScore>("addScore");
}

ScoreManager* ScoreManager::find(World& world) {
    SceneObject* o = world.find("ScoreManager");
    return o ? o->getComponent<ScoreManager>() : nullptr;
}

Routine ScoreManager::DrawCrosshair() {
    // The routine belongs to the caller's object; the score manager itself may be gone by the
    // time the wait ends (a level change), so hold it by handle across the wait.
    Ref<ScoreManager> self(this);
    co_await waitSeconds(0.1f);
    ScoreManager* sm = self.get();
    if (!sm) co_return;
    sm->time = 1.0f;
}

void ScoreManager::addScore(int value) {
    currentScore += value;
    if (currentScore < pointsToNextRank) return;
    // At most one rank per call, however many thresholds the points pass.
    ++rank;
    PlayAudioClip(rankSound, object().position(), 1.0f);
    pointsToNextRank += currentScore;
}

AudioSource* ScoreManager::PlayAudioClip(const AudioClip*, Vec3, float) { return nullptr; }

void ScoreManager::update() {
    if (time > 0.0f) time -= world().time().deltaTime;
    alphaHit = time;
}

void ScoreManager::onGUI() {}
