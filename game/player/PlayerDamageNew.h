#pragma once
// The player's health, on the object named and tagged "Player". Damage arrives as `PlayerDamage`
// (enemies, explosions, falls), healing as `Medic`; health regenerates, and whatever climbs above
// the maximum is cut back and paid out as score. The GUI pass shows the hit points and a damage
// overlay that stays opaque for a second after a hit and fades over the next. At zero the player
// is switched off and a dead body takes its place; `TimeToRestart` seconds later the level is
// loaded again from its start (our choice of what follows a death: the player plays on).
//
// Damage and healing arrive as fractional numbers from their senders and are rounded to the
// nearest whole number on delivery, since the receivers take whole numbers.
#include "engine/core/Component.h"

namespace rm {
class AudioClip;
class GUISkin;
class Texture;
}  // namespace rm
class ScoreManager;

class PlayerDamageNew : public rm::Component {
    RM_COMPONENT_CLASS(PlayerDamageNew)
public:
    float hitPoints = 0;
    float TimeToRestart = 0;
    int regenerationSkill = 0;
    int shieldSkill = 0;
    const rm::AudioClip* painSound = nullptr;
    const rm::AudioClip* die = nullptr;
    rm::ObjectRef deadReplacement;
    const rm::GUISkin* mySkin = nullptr;
    rm::ObjectRef explShake;
    int maxHitPoints = 0;
    const rm::Texture* damageTexture = nullptr;

    // State.
    float time = 0;   // seconds left of the overlay's fade
    float alpha = 0;  // the overlay's opacity (above 1 reads as opaque)
    bool callFunction = false;
    rm::ObjectRef radar;
    rm::Ref<ScoreManager> scoreManager;

    void start() override;
    void update() override;
    void onGUI() override;

    void PlayerDamage(int damage);
    void Medic(int medic);
    void Exploasion();
    rm::Routine Die();
};
