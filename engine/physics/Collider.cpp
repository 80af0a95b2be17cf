/*
 * Holds what colliders share whatever their shape: checks on the base fields, setters that tell
 * the physics world what has gone stale, and geometry worked out from the object's current pose. A
 * collider registers itself on enable and leaves on disable or destruction, and a non-null
 * `physics_` marks the time between. Setters store the value first and then notify, so a change
 * made while unregistered simply waits in the fields. Concrete classes supply `dims`, which
 * applies the object's scale; bounds, closest points and Bullet shapes are all built from its
 * result.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/ShapeDims.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace rm {

void physicsError(const Component& c, const std::string& message) {
    log().error(c.classInfo().name + " on '" + c.object().path() + "': " + message);
}

static bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What physics derives from the shape in the world (its place, volume, inertia) must be finite, or
// Bullet turns it into NaN poses; returns what is not, or null.
static const char* outOfRangeShape(const Collider& c) {
    // The scale is made absolute, so a mirrored object (scale -2) gets the same sizes as one with
    // scale 2.
    ShapeDims d = c.dims(glm::abs(c.object().lossyScale()));
    Vec3 half = d.kind == ShapeDims::Sphere    ? Vec3(d.radius)
                : d.kind == ShapeDims::Capsule ? Vec3(d.radius) + geom::axisVector(d.axis) * d.halfSegment
                                               : d.halfExtents;
    // Finite sides can still overflow as a product: half extents of 1e13 on three axes give 8e39,
    // beyond the largest float (about 3.4e38).
    if (!finite(half) || !std::isfinite(8.0f * half.x * half.y * half.z)) return "a volume";
    // A long thin shape passes the volume test and fails here: 1e20 by 1e-10 by 1e-10 has volume
    // 8, but the squared length 1e40 is infinite.
    if (!std::isfinite(glm::dot(half, half))) return "an inertia";
    if (!finite(c.worldCentre())) return "a centre";
    return nullptr;
}

void validateColliderBase(const Collider& c, std::vector<FieldProblem>& out) {
    if (!finite(c.centre())) out.push_back({"centre", "the centre must be a finite vector"});
    // Written as a negated comparison so that NaN is refused too; infinity would pass it, hence
    // the second test.
    if (!(c.friction() >= 0.0f) || !std::isfinite(c.friction()))
        out.push_back({"friction", "friction must be zero or more, not " + std::to_string(c.friction())});
    if (!(c.bounciness() >= 0.0f && c.bounciness() <= 1.0f))
        out.push_back({"bounciness", "bounciness must lie in 0..1, not " + std::to_string(c.bounciness())});
}

RM_DESCRIBE(Collider, "Collider") {
    c.about("The shared part of every collider: trigger or solid, and its material.");
    c.property<Vec3>("centre", [](const Collider& x) { return x.centre(); }, [](Collider& x, Vec3 v) { x.setCentre(v); }).means("offset of the shape from the object's origin, local axes");
    c.property<bool>("isTrigger", [](const Collider& x) { return x.isTrigger(); }, [](Collider& x, bool v) { x.setTrigger(v); }).means("a volume that reports what enters it instead of a solid");
    c.property<float>("friction", [](const Collider& x) { return x.friction(); }, [](Collider& x, float v) { x.setFriction(v); }).means("surface friction, 0 or more");
    c.property<float>("bounciness", [](const Collider& x) { return x.bounciness(); },
                      [](Collider& x, float v) { x.setBounciness(v); }).means("from 0 (none) to 1");
    c.validate(&validateColliderBase);
    c.validateAttached([](const Collider& x, std::vector<FieldProblem>& out) {
        if (const char* what = outOfRangeShape(x))
            out.push_back({"", std::string("its size after the object's scale gives ") + what +
                                   " that is not finite; make the scale or the size smaller"});
    });
}

namespace detail {
ColliderSlot::ColliderSlot() = default;
ColliderSlot::~ColliderSlot() = default;
// Gives the slot the state of a newly registered collider. It frees the Bullet object without
// taking it out of Bullet's world, so `destroyOwnObject` must have run first. `shapeDirty` starts
// true because no shape exists yet.
void ColliderSlot::reset() {
    shape.reset();
    object.reset();
    body = nullptr;
    child = -1;
    layoutPos = Vec3(0.0f);
    layoutRot = Quat(1, 0, 0, 0);
    isCapsule = false;
    mover = false;
    attachDirty = false;
    inTree = false;
    treeMoved = false;
    ownerId = 0;
    dims = ShapeDims{};
    builtScale = Vec3(1.0f);
    poseStamp = ~0ull;
    layer = -1;
    serial = 0;
    placement = None;
    shapeDirty = true;
    reported = false;
}
}  // namespace detail

// The derived class is already gone at this point, so removal has to work from the slot alone and
// may not call `dims` or `makeShape`. After a normal disable `physics_` is null and nothing is
// left to do.
Collider::~Collider() {
    if (physics_) physics_->removeCollider(*this);
}

void Collider::setCentre(Vec3 c) {
    if (c == centre_) return;
    centre_ = c;
    shapeChanged();
}

void Collider::setTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    if (physics_) physics_->colliderFlagsChanged(*this);
}

void Collider::setFriction(float f) {
    if (f == friction_) return;
    friction_ = f;
    if (physics_) physics_->colliderMaterialChanged(*this);
}

void Collider::setBounciness(float b) {
    if (b == bounciness_) return;
    bounciness_ = b;
    if (physics_) physics_->colliderMaterialChanged(*this);
}

// Without a physics world nothing needs telling: `addCollider` resets the slot, which marks the
// shape for building.
void Collider::shapeChanged() {
    if (physics_) physics_->colliderShapeChanged(*this);
}

void Collider::onEnable() { PhysicsWorld::of(world()).addCollider(*this); }

void Collider::onDisable() {
    if (physics_) physics_->removeCollider(*this);
}

RigidBody* Collider::attachedRigidBody() const {
    // While registered this is the attachment found by the last structural sync; the walk up the
    // parents serves colliders that are not in the physics world.
    if (physics_) return slot_.body;
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

SceneObject& Collider::hitObject() const {
    RigidBody* rb = attachedRigidBody();
    return rb ? rb->object() : object();
}

Vec3 Collider::worldCentre() const { return object().transformPoint(centre_); }
Quat Collider::worldRotation() const { return object().rotation(); }

Bounds Collider::bounds() const {
    ShapeDims d = dims(glm::abs(object().lossyScale()));
    Quat q = worldRotation();
    Vec3 c = worldCentre();
    // A mesh's box need not be centred on the collider's origin. Vertices spanning x = 0..4 give a
    // mesh centre of x = 2, so the box moves 2 along the object's own x axis.
    if (d.kind == ShapeDims::Mesh) c += q * d.meshCentre;
    return Bounds::fromCentreExtents(c, d.worldExtents(q));
}

Vec3 Collider::closestPoint(Vec3 p) const {
    // `dims` has already applied the scale, so only translation and rotation are undone below. For
    // a mesh this call also fixes the scale that `closestPointLocal` reads afterwards.
    ShapeDims d = dims(glm::abs(object().lossyScale()));
    Quat q = worldRotation();
    Vec3 c = worldCentre();
    Vec3 local = math::inverse(q) * (p - c);
    return c + q * closestPointLocal(d, local);
}

Vec3 Collider::closestPointLocal(const ShapeDims& d, Vec3 p) const { return geom::closestOnPrimitive(d, p); }

std::unique_ptr<btCollisionShape> Collider::makeShape(const ShapeDims& d) const {
    switch (d.kind) {
        case ShapeDims::Box: {
            auto box = std::make_unique<btBoxShape>(btVector3(d.halfExtents.x, d.halfExtents.y, d.halfExtents.z));
            // Bullet rounds a box's edges by its margin, inside the given size: keep thin boxes boxes.
            float smallest = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
            // Half extents from 0.16 up keep a margin of 0.04; a smallest half extent of 0.04 gets
            // 0.01.
            box->setMargin(std::min(0.04f, smallest * 0.25f));
            return box;
        }
        case ShapeDims::Sphere: return std::make_unique<btSphereShape>(d.radius);
        case ShapeDims::Capsule: {
            // Bullet's capsule height leaves out the round caps: radius 0.3 and half segment 0.5
            // give a cylinder of 1.0 and a total height of 1.6.
            float cyl = d.halfSegment * 2.0f;
            if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, cyl);
            if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, cyl);
            return std::make_unique<btCapsuleShape>(d.radius, cyl);
        }
        // Null tells `PhysicsWorld::rebuildShape` to put a tiny box in its place; `MeshCollider`
        // overrides this method to build real mesh shapes.
        case ShapeDims::Mesh: break;
    }
    return nullptr;
}

}  // namespace rm
