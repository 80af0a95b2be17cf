#pragma once
// A zombie that walks the level's waypoint graph, chases the player once it sees them, strikes
// when close and facing them, searches where it last saw them and then goes back to its patrol.
// The behaviour is four timed routines that start each other by name and wait for each other's
// end: the patrol, the chase (`AttackPlayer`), the search (`SearchPlayer`) and the strike
// (`Attack`). Destroying the zombie's object ends all of them.
//
// Decisions of ours:
// - A level without waypoints leaves the zombie standing where it is, still watching for its
//   target; if its waypoint disappears it takes the one nearest to it again.
// - The line of sight looks past the zombie's own colliders (a head above the capsule), which
//   would otherwise hide every target higher than the zombie's middle.
// - A zombie without a character capsule is reported once at its start; it turns but cannot walk.
// - The strike's damage is a fractional number; the player's health takes a whole one and gets
//   it rounded to the nearest.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {
class Waypoint;
class CharacterCapsule;
}  // namespace rm

class AIzombie : public rm::Component {
    RM_COMPONENT_CLASS(AIzombie)
public:
    float speed = 3;
    float rotationSpeed = 5;
    float shootRange = 15;
    float attackRange = 30;
    float shootAngle = 4;
    float dontComeCloserRange = 5;
    float delayHitTime = 0.35f;
    float pickNextWaypointDistance = 2;
    rm::ObjectRef target;
    float HitDistance = 0;
    float damage = 0;
    rm::ObjectRef anim;

    // State: the patrol's waypoint and goal, the chase's last sight of the target.
    rm::Ref<rm::Waypoint> currentWaypoint;
    rm::Vec3 waypointPosition{0.0f};
    rm::Vec3 lastVisibleTargetPosition{0.0f};
    rm::Ref<rm::CharacterCapsule> controller;

    void start() override;

    rm::Routine Patrol();
    rm::Routine AttackPlayer();
    rm::Routine SearchPlayer(rm::Vec3 position);
    rm::Routine Attack();

    bool CanSeeTarget();
    void RotateTowards(rm::Vec3 position);
    void MoveTowards(rm::Vec3 position);
    rm::Waypoint* PickNextWaypoint(rm::Waypoint* currentWaypoint);
};
