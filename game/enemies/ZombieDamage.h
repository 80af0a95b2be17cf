#pragma once
// The enemy's body health, on the enemy's root object (which also carries its rigid body). Each
// hit flashes the hit marker; the hit that empties it replaces the enemy by its dead body, which
// goes on in the enemy's motion, and scores 20 points.
#include "engine/core/Component.h"

class ScoreManager;

class ZombieDamage : public rm::Component {
    RM_COMPONENT_CLASS(ZombieDamage)
public:
    float hitPoints = 100.0f;
    rm::ObjectRef deadReplacement;  // a template carrying a rigid body
    rm::ObjectRef GOPos;            // whose world pose the dead body takes
    rm::Ref<ScoreManager> scoreManager;

    void start() override;
    void ApplyDamage(float damage);
    void Replace();
};
