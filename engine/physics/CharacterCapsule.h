#pragma once
// The character capsule ("CharacterCapsule"): an upright capsule that game code moves by
// displacements, colliding and sliding, never pushed by physics. It is a collider too: rays hit
// it, triggers sense it, and dynamic bodies bump into it as into a kinematic body. It does not go
// on an object that has a RigidBody.
//
// move(motion), in this order:
//   1. if it stood on something that moved since the last move (a lift, a platform), it is carried
//      along by that motion first;
//   2. a pending resize is applied if the new capsule fits (see resize);
//   3. it is pushed out of anything it overlaps;
//   4. three passes: up (the rising part of the motion), sideways with collide-and-slide (up to
//      five slides; a wall, a slope steeper than the slope limit, or an edge higher than the step
//      offset acts as a vertical wall, a gentler slope is climbed), and down (the falling part of
//      the motion; it stops on ground it can stand on, the edge of a step included, and slides down
//      anything steeper). When it was grounded and the sideways pass was blocked, the move is tried
//      again with the up pass raised by the step offset and the down pass lowered by it; that try
//      is kept if it ends standing on something and gets further;
//   5. when it was grounded, is not rising and ended with nothing below, it snaps down onto
//      walkable ground within the step offset (so it walks down stairs and slopes);
//   6. the object takes the new position; the velocity is the move's displacement over the frame's
//      (or physics step's) time; and each touched collider is reported once to
//      onControllerColliderHit of the components on the capsule's object.
// Bullet is asked to sweep or test contacts only near something: the move first looks at its whole
// path against the boxes that hold each collider near it, and where nothing comes within a few
// millimetres the passes take their path without a sweep (they would have met nothing). The
// result is the same to the bit as asking Bullet every time. A sweep straight up or down onto the
// flat of a level box's face (the floor under a walker) is answered by an exact test of our own:
// the capsule lands the skin width from the face itself, where Bullet's sweep would stop up to a
// millimetre short.
// The capsule keeps `skinWidth` metres from surfaces. Ground is walkable where the surface's normal
// is within `slopeLimit` degrees of straight up. The flags of a move: Below for any contact on the
// lower cap (the normal points up at all), walkable or not, so a capsule on ground too steep to
// stand on is grounded and slides down it; Above for normals more than 30 degrees below level;
// Sides for the rest.
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"

#include <LinearMath/btTransform.h>

class btCollisionObject;

#include <vector>

namespace rm {

struct CapsuleFilter;

struct CollisionFlags {
    enum : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
};

class CharacterCapsule : public Collider {
    RM_COMPONENT_CLASS(CharacterCapsule)
public:
    float radius() const { return radius_; }
    float height() const { return height_; }  // whole height, caps included
    // Size and centre changes made while the capsule is in the world wait until the new capsule
    // fits (nothing solid in the way); until then radius(), height() and centre() keep the old
    // values. Changes made in one frame are applied together (height and centre for a crouch).
    void setRadius(float r);
    void setHeight(float h);
    void setCentre(Vec3 c) override;
    // Resizes at once if the capsule fits (or only shrinks); returns whether it did. A refused
    // resize is dropped.
    bool resize(float height, float radius, Vec3 centre);
    bool resizePending() const { return pending_; }

    float slopeLimit() const { return slopeLimit_; }  // degrees
    void setSlopeLimit(float degrees);
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float metres);
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float metres);

    // Moves by `motion` (metres, world axes); returns the CollisionFlags of this move.
    unsigned move(Vec3 motion);
    // Moves at `velocity` (m/s; the vertical part is ignored) for the current step or frame,
    // falling under the world's gravity while not grounded. Returns isGrounded().
    bool simpleMove(Vec3 velocity);

    bool isGrounded() const { return grounded_; }
    unsigned collisionFlags() const { return flags_; }
    Vec3 velocity() const { return velocity_; }

    ShapeDims dims(Vec3 scale) const override;
    Quat worldRotation() const override;  // always upright

    // ---- for engine/physics ----
    void applyPendingResize();  // before a step; no-op when nothing waits

private:
    struct Hit {
        Collider* collider = nullptr;
        Vec3 point{0.0f}, normal{0.0f};
        float fraction = 1;
    };
    struct PassResult {
        Vec3 pos{0.0f};
        unsigned flags = 0;
        bool landed = false;  // the down pass ended on walkable ground
        bool blocked = false;  // met something it could not climb or stand on, not a ceiling
        Collider* ground = nullptr;
    };
    enum class Pass { Up, Side, Down };
    // Holds all of a collider's shape that sweeps and contacts can touch (a box), and its volume in
    // the broadphase.
    struct NearBox;
    bool nearCovers(Vec3 lo, Vec3 hi) const;

    void requestSize(float r, float h, Vec3 c);
    CapsuleFilter filterFor(const btCollisionObject* self) const;
    bool groundRay(Vec3 from, float length, Vec3& normal, Vec3& point) const;
    bool standsOn(const Hit& h) const;  // ground to stand on, edges of steps included
    bool sweep(Vec3 from, Vec3 to, Hit& hit) const;
    // Whether nothing the capsule may touch comes within a few millimetres of the convex hull of
    // the capsule placed at these centres: a sweep or contact test inside that hull finds nothing.
    bool clearOf(const Vec3* centres, int count) const;
    // Keeps the boxes of what the capsule may touch near this box, for clearOf during one move.
    void gatherNear(Vec3 lo, Vec3 hi);
    void slide(PassResult& r, Vec3 motion, Pass pass, float totalLength);
    PassResult runPasses(Vec3 start, Vec3 horizontal, float vertical, float step);
    Vec3 depenetrate(Vec3 pos) const;
    bool fits(float height, float radius, Vec3 centre) const;
    bool walkable(Vec3 n) const;
    unsigned classify(Vec3 n) const;
    void record(const Hit& h, Vec3 dir, float length);
    void placeBulletObject(Vec3 capsuleCentre);
    void carryByGround();
    void rememberGround(Collider* ground);

    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.02f;

    bool pending_ = false;
    float pendingRadius_ = 0.5f, pendingHeight_ = 2.0f;
    Vec3 pendingCentre_{0.0f};

    bool grounded_ = false;
    unsigned flags_ = 0;
    Vec3 velocity_{0.0f};
    float verticalSpeed_ = 0.0f;  // simpleMove's fall
    bool moving_ = false;
    bool pathClear_ = false;  // this move's whole path touches nothing: its sweeps need no Bullet
    float moveBase_ = 0.0f;  // height of the capsule's bottom when this move began
    std::size_t hitsFrom_ = 0;  // where the hits of the pass being tried begin (in moveHits())
    // What lies near this move, gathered at its start for the box nearLo_..nearHi_, in storage all
    // capsules share: one move never runs inside another's gathering (callbacks come after it).
    static std::vector<NearBox>& nearScratch();
    static std::vector<ControllerColliderHit>& moveHits();  // the running move's, shared likewise
    static const CharacterCapsule* nearOwner_;
    Vec3 nearLo_{0.0f}, nearHi_{0.0f};
    bool nearKnown_ = false;

    Ref<Collider> ground_;
    btTransform groundPose_;
};

}  // namespace rm
