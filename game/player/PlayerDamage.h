#pragma once
// The older health component, still used by some levels: a health bar made of a screen texture,
// a damage overlay that shows whenever the player is hurt, pain sounds by the size of the hit, and
// no cap or score for health above the maximum.
//
// Nothing follows its death routine: the dead body stays and the player with it. The dead
// replacement is any template (one with a rigid body falls on); the overlay and the bar are the
// screen textures of the objects named.
//
// Its receiver of the message `PlayerDamage` cannot carry the class's own name in C++ (that would
// be a constructor), so the method is `TakeDamage` and the description registers it under the
// message's name.
#include "engine/core/Component.h"

namespace rm {
class AudioClip;
class ScreenTexture;
}  // namespace rm

class PlayerDamage : public rm::Component {
    RM_COMPONENT_CLASS(PlayerDamage)
public:
    float maximumHitPoints = 200;
    float hitPoints = 0;
    float regenerationSpeed = 5;
    const rm::AudioClip* painLittle = nullptr;
    const rm::AudioClip* painBig = nullptr;
    const rm::AudioClip* die = nullptr;
    rm::ObjectRef deadReplacement;
    rm::Ref<rm::ScreenTexture> healthGUI;  // the health bar
    rm::ObjectRef damage;                  // the object whose screen texture is the overlay
    rm::ObjectRef explShake;

    // State.
    float gotHitTimer = -1;  // game time before which no pain sound plays
    float healthGUIWidth = 100;

    void awake() override;
    void update() override;
    void lateUpdate() override;

    void TakeDamage(int damage);  // the message `PlayerDamage`
    void Medic(int medic);
    void Exploasion();
    rm::Routine Die();
};
