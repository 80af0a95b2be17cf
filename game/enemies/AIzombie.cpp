/*
 * The routines form a stack in which each waits for the one it started, so the innermost one
 * steers the zombie. start launches the patrol, which loops for as long as the zombie lives and
 * hands over to the chase on sight; the chase hands over to a strike or a search and returns once
 * the target stays lost. CanSeeTarget makes the decisions for patrol, chase and search, and
 * MoveTowards and RotateTowards carry out their motion. The last seen position links chase and
 * search: the one keeps it up to date, the other walks to it.
 */
#include "game/enemies/AIzombie.h"

#include "engine/animation/Animation.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Waypoint.h"

using namespace rm;

RM_DESCRIBE(AIzombie, "AIzombie") {
    c.about("A zombie: patrols the waypoint graph, chases the player on sight, strikes when close, searches, patrols again.");
    c.field("speed", &AIzombie::speed).means("walking speed, m/s; full only when facing its goal");
    c.field("rotationSpeed", &AIzombie::rotationSpeed).means("turn rate: each frame it turns this x frame time of the way to its goal");
    c.field("shootRange", &AIzombie::shootRange).means("a chase ends when the target is farther than 3 x this, metres");
    c.field("attackRange", &AIzombie::attackRange).means("sight distance, metres; the target must also be in line of sight");
    c.field("shootAngle", &AIzombie::shootAngle).means("widest angle, degrees, between its facing and the target for a strike");
    c.field("dontComeCloserRange", &AIzombie::dontComeCloserRange).means("within this, metres, it only turns towards the target");
    c.field("delayHitTime", &AIzombie::delayHitTime).means("seconds from the start of a strike to the hit");
    c.field("pickNextWaypointDistance", &AIzombie::pickNextWaypointDistance).means("this near its waypoint, metres, it takes the connected one most nearly ahead");
    c.field("target", &AIzombie::target).means("what it chases; empty: the object tagged \"Player\" at start");
    c.field("HitDistance", &AIzombie::HitDistance).means("reach of a strike, metres; 0: it never strikes");
    c.field("damage", &AIzombie::damage).means("damage of one strike");
    c.field("anim", &AIzombie::anim).means("the model, with the clips \"Idle\" and \"Fury\"");
    c.state("currentWaypoint", &AIzombie::currentWaypoint).means("the waypoint it walks to; the nearest one when the patrol begins");
    c.state("waypointPosition", &AIzombie::waypointPosition).means("where this pass of the patrol walks to");
    c.state("lastVisibleTargetPosition", &AIzombie::lastVisibleTargetPosition).means("where the chase last saw the target");
    c.state("controller", &AIzombie::controller).means("its character capsule, taken at start");
    // startRoutine is given some of these names as text further down, so renaming a routine means
    // changing both places.
    c.method<&AIzombie::Patrol>("Patrol");
    c.method<&AIzombie::AttackPlayer>("AttackPlayer");
    c.method<&AIzombie::SearchPlayer>("SearchPlayer");
    c.method<&AIzombie::Attack>("Attack");
}

namespace {
const MessageName kPlayerDamage("PlayerDamage");

// The horizontal part of the way from `from` to `to`.
Vec3 flatDirection(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    d.y = 0;
    return d;
}
}  // namespace

void AIzombie::start() {
    controller = Ref<CharacterCapsule>(getComponent<CharacterCapsule>());
    if (!controller)
        log().error("AIzombie on '" + object().path() + "': the object has no CharacterCapsule; the zombie turns but cannot walk");
    if (!target)
        if (SceneObject* p = world().findWithTag("Player")) target = ObjectRef(p);
    startRoutine(Patrol());
}

Routine AIzombie::Patrol() {
    currentWaypoint = Ref<Waypoint>(Waypoint::nearest(world(), object().position()));
    for (;;) {
        // A level without waypoints (or whose waypoint was removed) leaves the zombie standing
        // where it is, still on the look-out; it takes up a patrol as soon as there is a waypoint.
        if (!currentWaypoint) currentWaypoint = Ref<Waypoint>(Waypoint::nearest(world(), object().position()));
        Waypoint* wp = currentWaypoint.get();
        // The goal of this pass stays the old waypoint even when the next one is picked now.
        waypointPosition = wp ? wp->object().position() : object().position();
        // The distance includes height. It should stay above the 0.5 m at which MoveTowards stops,
        // or the zombie could come to rest before the next waypoint is picked.
        if (wp && math::distance(object().position(), waypointPosition) < pickNextWaypointDistance)
            currentWaypoint = Ref<Waypoint>(PickNextWaypoint(wp));
        if (CanSeeTarget()) {
            RoutineRef chase = startRoutine("AttackPlayer");
            // The patrol stands still here until the chase is over, then makes its move towards
            // the goal chosen before the chase.
            co_await chase;
        }
        MoveTowards(waypointPosition);
        co_await waitFrame();
    }
}

// True when the target is within attackRange and is the first thing, other than the zombie's own
// colliders, on the line between the two positions.
bool AIzombie::CanSeeTarget() {
    SceneObject* t = target.get();
    if (!t) return false;
    Vec3 from = object().position();
    Vec3 to = t->position();
    if (math::distance(from, to) > attackRange) return false;
    PhysicsWorld& physics = PhysicsWorld::of(world());
    RaycastHit hit;
    // The line starts inside the zombie's own capsule, which it therefore never hits; a head or
    // limb collider of the zombie's own is looked past, so the zombie is not blinded by itself.
    for (int pass = 0; pass < 4; ++pass) {
        // A line that hits nothing counts as not seen, so the target needs a collider on that
        // line.
        if (!physics.lineCast(from, to, hit)) return false;
        Collider* c = hit.collider.get();
        if (!c || !c->object().isChildOf(object())) return hit.object.get() == t;
        // The next cast starts 1 cm past the hit, so it does not find the same surface point
        // again. With four casts, at most three hits on the zombie itself can be looked past.
        from = hit.point + math::normalized(to - from) * 0.01f;
    }
    return false;
}

Routine AIzombie::AttackPlayer() {
    if (SceneObject* t = target.get()) lastVisibleTargetPosition = t->position();
    for (;;) {
        if (!CanSeeTarget()) {
            RoutineRef search = startRoutine("SearchPlayer", lastVisibleTargetPosition);
            co_await search;
            // A search ends either on sight or by running out of time; only this second look tells
            // which. Without sight the chase returns to the patrol.
            if (!CanSeeTarget()) co_return;
            // A search that ended on sight has just made its move, so the chase makes its own in
            // the next frame.
            co_await waitFrame();
            continue;
        }
        SceneObject* t = target.get();
        if (!t) co_return;
        Vec3 here = object().position();
        float d = math::distance(here, t->position());
        // With the defaults this limit is 45 m, beyond the 30 m sight distance, so the target
        // drops out of sight first and a search follows.
        if (d > shootRange * 3) co_return;
        lastVisibleTargetPosition = t->position();
        if (d > dontComeCloserRange) MoveTowards(lastVisibleTargetPosition);
        else RotateTowards(lastVisibleTargetPosition);
        // Measured after this pass's turn and on the level, so a target standing higher or lower
        // does not widen the angle.
        float a = math::angle(object().forward(), flatDirection(object().position(), lastVisibleTargetPosition));
        if (d < HitDistance && a < shootAngle) {
            RoutineRef strike = startRoutine("Attack");
            // The chase waits for the whole strike, 0.35 + 0.2 = 0.55 s by default, and neither
            // moves nor turns the zombie meanwhile.
            co_await strike;
        }
        co_await waitFrame();
    }
}

Routine AIzombie::SearchPlayer(Vec3 position) {
    // Seconds left. The search does not end on arrival: near the spot MoveTowards just stands
    // idle, and the zombie keeps watching until the time is up.
    float timeout = 10;
    for (;;) {
        MoveTowards(position);
        if (CanSeeTarget()) co_return;
        timeout -= world().time().deltaTime;
        co_await waitFrame();
        if (timeout <= 0) co_return;
    }
}

Routine AIzombie::Attack() {
    if (anim)
        if (auto* a = anim->getComponent<Animation>()) a->rewind("Fury");
    co_await waitSeconds(delayHitTime);
    // The blow lands whatever the target did meanwhile.
    if (SceneObject* t = target.get()) t->sendMessage(kPlayerDamage, damage, SendOptions::RequireReceiver);
    co_await waitSeconds(0.2f);
}

void AIzombie::RotateTowards(Vec3 position) {
    Vec3 direction = flatDirection(object().position(), position);
    // A target almost straight above or below gives no usable heading, so the zombie keeps the one
    // it has.
    if (math::length(direction) < 0.1f) return;
    // A fraction of the remaining turn, so it slows as it lines up: 5 x 0.02 s turns a tenth of
    // the way.
    Quat turned = math::slerp(object().rotation(), math::lookRotation(direction), rotationSpeed * world().time().deltaTime);
    // Only the turn about the vertical axis: the zombie stays upright.
    object().setRotation(math::euler(0, math::eulerAngles(turned).y, 0));
}

void AIzombie::MoveTowards(Vec3 position) {
    Vec3 direction = flatDirection(object().position(), position);
    // This also keeps the direction long enough to be normalized below.
    if (math::length(direction) < 0.5f) {
        if (anim)
            if (auto* a = anim->getComponent<Animation>()) a->crossFade("Idle");
        return;
    }
    // The turn comes first, so the forward direction read next is already this frame's.
    RotateTowards(position);
    Vec3 forward = object().forward();
    // Full speed straight ahead, half at 60 degrees off (1.5 of 3 m/s), none at 90 degrees or
    // more, where the zombie turns on the spot instead of walking a wide arc.
    float factor = math::clamp01(math::dot(forward, math::normalized(direction)));
    if (CharacterCapsule* cap = controller.get()) cap->simpleMove(forward * speed * factor);
}

// Needs a waypoint, not null; the patrol checks before calling. Without any other connected
// waypoint the current one is returned.
Waypoint* AIzombie::PickNextWaypoint(Waypoint* current) {
    Waypoint* best = current;
    // Scores run from -1 to 1, so even a waypoint straight behind beats this start value and a
    // dead end leads back. One 30 degrees off scores 0.87 and wins over one at 120 degrees with
    // -0.5.
    float bestScore = -10;
    Vec3 forward = object().forward();
    for (Waypoint* w : current->connected()) {
        float score = math::dot(forward, math::normalized(w->object().position() - object().position()));
        if (score > bestScore && w != current) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}
