#pragma once
// A beast: a rigid body that idles until the player comes near, then turns to them and runs at a
// speed drawn anew every physics step, and when close crouches and leaps, hurting them if it lands
// within reach. It carries its own hit points; killed, it goes after `detonationDelay`, leaving its
// dead replacement and scoring 10.
//
// Decisions of ours:
// - No score manager tagged "ScoreManager": the object named "ScoreManager" is used; with neither,
//   hits flash no marker and the kill scores nothing.
// - A player straight above or below the beast gives no horizontal heading: the turn is skipped
//   for that step. The turn's fraction is held to 1, so a large rotationSpeed snaps instead of
//   overshooting.
// - A leap looks for its target again after each wait: a target destroyed meanwhile ends it
//   unharmed. A target only switched off is still there: the leap lands as always, and its
//   PlayerDamage, which needs a receiver, gets the platform's log line.
// - An empty `walkSound` list leaves the steps silent but keeps their rhythm.
// - The attack sound is played so that it is heard at full volume, whatever the source's volume;
//   a source at volume 0 stays silent.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace rm {
class AudioClip;
class RigidBody;
}  // namespace rm
class ScoreManager;

class BeastAI : public rm::Component {
    RM_COMPONENT_CLASS(BeastAI)
public:
    rm::ObjectRef target;
    int moveSpeed = 3;
    int rotationSpeed = 3;
    float attackRange = 1.5f;
    int chaseRange = 10;
    int giveUpRange = 20;
    int attackRepeatTime = 1;
    rm::ObjectRef anim;
    float dontComeCloserRange = 3;
    float maxDamage = 5;
    float minDamage = 5;
    const rm::AudioClip* attack = nullptr;
    std::string idleAnim = "idle";
    std::string walkAnim = "walk";
    std::string attackAnim = "attack";
    std::string attackAnim2 = "crouchLook";
    std::string hitAnim = "hit";
    float attackdelay = 0.8f;
    float delayBeforeJump = 1;
    std::vector<const rm::AudioClip*> walkSound;
    float audioStepLength = 0.25f;
    float hitPoints = 100;
    float detonationDelay = 0;
    rm::ObjectRef deadReplacement;
    bool grounded = false;
    float gravity = 10;
    rm::Ref<ScoreManager> scoreManager;

    // State.
    bool chasing = false;
    float attackTime = 0;
    bool checking = false;
    bool isPlaying = false;
    bool attemptToJump = false;
    rm::ObjectRef myTransform;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onCollisionStay(const rm::Collision&) override;

    void ApplyDamage(float damage);
    void Detonate();
    rm::Routine checkInDelay();
    rm::Routine playWalkSounds();

private:
    float distanceToTarget() const;
    void crossFade(const std::string& clip);
    void stopSound();
};
