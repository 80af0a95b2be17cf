#pragma once
// One per level, on the object named (and tagged) "ScoreManager": the score and the rank, the hit
// marker that flashes after a hit, and their display near the bottom left corner. Nothing of it is
// saved; every level starts from the defaults.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {
class AudioClip;
class AudioSource;
class GUISkin;
class Texture;
}  // namespace rm

class ScoreManager : public rm::Component {
    RM_COMPONENT_CLASS(ScoreManager)
public:
    int currentScore = 0;
    float time = 0.0f;  // seconds left of the hit marker's fade
    const rm::Texture* hitCrosshairTexture = nullptr;
    float alphaHit = 0.0f;
    const rm::AudioClip* hitSound = nullptr;
    const rm::GUISkin* mySkin = nullptr;
    int pointsToNextRank = 50;
    int rank = 0;
    const rm::AudioClip* rankSound = nullptr;

    void update() override;
    void onGUI() override;

    // Started by the caller on its own component, so the marker dies with the caller's object.
    rm::Routine DrawCrosshair();
    void addScore(int value);
    rm::AudioSource* PlayAudioClip(const rm::AudioClip* clip, rm::Vec3 position, float volume);

    // The score manager of the level: the object named "ScoreManager", if it carries one.
    static ScoreManager* find(rm::World& world);
};
