// Queries against static colliders are answered by our own tree: they must find what Bullet finds.
// Each layout is built twice, once answered through the tree and once through Bullet alone.
#include "PhysicsTestSupport.h"

#include "engine/core/Random.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace rm;
using namespace rmtest;

namespace {

struct Twin {
    PhysicsScene tree, bullet;
    Twin() { bullet.physics.setStaticTree(false); }
    template <class F>
    void both(F&& f) {
        f(tree);
        f(bullet);
    }
};

// A random level: rotated boxes (thin ones too, whose rounding is smaller), balls, capsules on
// each axis, a trigger and a small triangle mesh, on two layers.
void randomLevel(PhysicsScene& s, std::uint64_t seed, int count) {
    Random r(seed);
    for (int i = 0; i < count; ++i) {
        Vec3 p(r.range(-20.0f, 20.0f), r.range(-5.0f, 5.0f), r.range(-20.0f, 20.0f));
        Vec3 euler(r.range(0.0f, 360.0f), r.range(0.0f, 360.0f), r.range(0.0f, 360.0f));
        int kind = r.range(0, 10);
        int layer = r.range(0, 4) == 0 ? 3 : 0;
        std::string name = "S" + std::to_string(i);
        SceneObject* o = nullptr;
        if (kind < 5) {
            Vec3 size(r.range(0.05f, 6.0f), r.range(0.05f, 4.0f), r.range(0.2f, 6.0f));
            o = &s.box(name, p, size, 0, layer);
        } else if (kind < 7) {
            o = &s.sphere(name, p, r.range(0.2f, 2.5f), 0, layer);
        } else if (kind < 9) {
            o = &s.capsule(name, p, r.range(0.2f, 1.5f), r.range(0.5f, 5.0f), r.range(0, 3));
        } else {
            o = &s.world.createObject(name);
            o->setPosition(p);
            auto* m = o->addComponent<MeshCollider>();
            m->setMesh({{-3, 0, -3}, {3, 0.5f, -3}, {3, -0.5f, 3}, {-3, 1, 3}, {0, 2, 0}}, {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 2, 1});
        }
        o->setEulerAngles(euler);
        o->setLayer(layer);
    }
    s.trigger("Volume", {0, 0, 0}, {6, 6, 6});
}

struct Ray {
    Vec3 from, to;
};

Ray randomRay(Random& r) {
    Vec3 a(r.range(-25.0f, 25.0f), r.range(-7.0f, 7.0f), r.range(-25.0f, 25.0f));
    Vec3 b(r.range(-25.0f, 25.0f), r.range(-7.0f, 7.0f), r.range(-25.0f, 25.0f));
    return {a, b};
}

// The exact answer, worked out apart from the tree: in double precision, from each collider's own
// Bullet shape and pose. A box is sharp, a ray that starts inside a box, ball or capsule does not
// hit it, and a triangle takes Bullet's rule (either side, its small allowance at the edges).
struct D3 {
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double a, double b, double c) : x(a), y(b), z(c) {}
    D3(const btVector3& v) : x(v.x()), y(v.y()), z(v.z()) {}
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// p in the frame of t, in double.
D3 toLocal(const btTransform& t, D3 p) {
    D3 d = p - D3(t.getOrigin());
    const btMatrix3x3& b = t.getBasis();
    return {dot(D3(b.getColumn(0)), d), dot(D3(b.getColumn(1)), d), dot(D3(b.getColumn(2)), d)};
}

// Fractions of the segment o -> o + d; -1 for no hit.
double exactBall(D3 o, D3 d, D3 c, double r) {
    D3 oc = o - c;
    double a = dot(d, d), b = dot(oc, d), k = dot(oc, oc) - r * r;
    if (k <= 0 || b >= 0) return -1;
    double h = b * b - a * k;
    return h < 0 ? -1 : (-b - std::sqrt(h)) / a;
}
double exactCapsule(D3 o, D3 d, D3 p0, D3 p1, double r) {
    D3 axis = p1 - p0, op = o - p0;
    double aa = dot(axis, axis);
    double s = std::clamp(dot(op, axis) / aa, 0.0, 1.0);
    D3 q = o - (p0 + axis * s);
    if (dot(q, q) <= r * r) return -1;
    double best = -1;
    auto take = [&](double t) {
        if (t >= 0 && (best < 0 || t < best)) best = t;
    };
    double ar = dot(axis, d), ao = dot(axis, op);
    double qa = aa * dot(d, d) - ar * ar, qb = aa * dot(d, op) - ao * ar, qc = aa * dot(op, op) - ao * ao - r * r * aa;
    double h = qb * qb - qa * qc;
    if (qa > 0 && h >= 0) {
        double t = (-qb - std::sqrt(h)) / qa, y = ao + t * ar;
        if (y > 0 && y < aa) take(t);
    }
    take(exactBall(o, d, p0, r));
    take(exactBall(o, d, p1, r));
    return best;
}
double exactBox(D3 o, D3 d, D3 h) {
    if (std::fabs(o.x) < h.x && std::fabs(o.y) < h.y && std::fabs(o.z) < h.z) return -1;
    double enter = 0, leave = 1e300;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -h[i] || o[i] > h[i]) return -1;
            continue;
        }
        double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    return enter <= leave ? enter : -1;
}
double exactTriangle(D3 o, D3 e, D3 a, D3 b, D3 c) {
    D3 n = cross(b - a, c - a);
    double da = dot(n, o - a), db = dot(n, e - a);
    if (da * db >= 0) return -1;
    double t = da / (da - db);
    D3 p = o + (e - o) * t;
    double tolerance = -1e-4 * dot(n, n);
    if (dot(cross(a - p, b - p), n) < tolerance || dot(cross(b - p, c - p), n) < tolerance ||
        dot(cross(c - p, a - p), n) < tolerance)
        return -1;
    return t;
}

// The fraction of the segment from `from` to `to` at which it meets the collider, or -1.
double exactFraction(const Collider& c, Vec3 from, Vec3 to) {
    const btCollisionObject& object = *c.slot().object;
    const btTransform& pose = object.getWorldTransform();
    D3 o = toLocal(pose, D3(from.x, from.y, from.z)), e = toLocal(pose, D3(to.x, to.y, to.z)), d = e - o;
    const btCollisionShape* shape = object.getCollisionShape();
    const ShapeDims& dims = c.slot().dims;
    switch (dims.kind) {
        case ShapeDims::Box: return exactBox(o, d, D3(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()));
        case ShapeDims::Sphere: return exactBall(o, d, {}, dims.radius);
        case ShapeDims::Capsule: {
            D3 a;
            (dims.axis == 0 ? a.x : dims.axis == 1 ? a.y : a.z) = dims.halfSegment;
            return exactCapsule(o, d, a * -1.0, a, dims.radius);
        }
        case ShapeDims::Mesh: {
            struct Triangles : btTriangleCallback {
                D3 o, e;
                double best = -1;
                void processTriangle(btVector3* t, int, int) override {
                    double f = exactTriangle(o, e, D3(t[0]), D3(t[1]), D3(t[2]));
                    if (f >= 0 && (best < 0 || f < best)) best = f;
                }
            } tris;
            tris.o = o;
            tris.e = e;
            btVector3 big(1e9f, 1e9f, 1e9f);
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&tris, -big, big);
            return tris.best;
        }
    }
    return -1;
}

struct ExactHit {
    const Collider* collider = nullptr;
    double distance = 0;
};
// The nearest collider along the line that passes the filter.
ExactHit exactFirst(const std::vector<Collider*>& colliders, Vec3 from, Vec3 to, LayerMask mask, bool triggers) {
    ExactHit best;
    double length = math::distance(from, to);
    double nearest = 2;
    for (const Collider* c : colliders) {
        if (!(mask.bits & (1u << c->slot().layer)) || (c->isTrigger() && !triggers)) continue;
        double f = exactFraction(*c, from, to);
        if (f >= 0 && f <= 1 && f < nearest) nearest = f, best.collider = c;
    }
    best.distance = nearest * length;
    return best;
}

std::string describe(bool found, const RaycastHit& h) {
    if (!found) return "nothing";
    return h.collider->object().name() + " (kind " + std::to_string(h.collider->slot().dims.kind) + ") at " + std::to_string(h.distance);
}

}  // namespace

TEST(StaticTree, ShapesAnswerAsBulletDoes) {
    struct Case {
        const char* what;
        Vec3 from, to;
        const char* expect;  // object hit, "" for none
        float distance;
    };
    // A box, a ball, a lying capsule, a mesh.
    const Case cases[] = {
        {"box face head on", {-5, 0, 0}, {5, 0, 0}, "Box", 4},
        {"box from inside", {0, 0, 0}, {5, 0, 0}, "", 0},
        {"box edge: sharp, not rounded by the margin", {-5, 0.99f, 0.99f}, {5, 0.99f, 0.99f}, "Box", 4},
        {"box edge passed by", {-5, 1.01f, 0.5f}, {5, 1.01f, 0.5f}, "", 0},
        {"line ending short of the box", {-5, 0, 0}, {-1.1f, 0, 0}, "", 0},
        {"ball", {10, 0, -5}, {10, 0, 5}, "Ball", 4},
        {"ball missed", {10, 1.1f, -5}, {10, 1.1f, 5}, "", 0},
        {"capsule along its length", {20, 0, -10}, {20, 0, -2}, "Capsule", 7},
        {"capsule side", {20, 5, 0}, {20, -5, 0}, "Capsule", 4.5f},
        {"mesh from above", {0, 10, 20}, {0, -10, 20}, "Mesh", 10},
        {"mesh from below: both sides are solid", {0, -10, 20}, {0, 10, 20}, "Mesh", 10},
        {"trigger skipped", {0, 20, -25}, {0, 20, -15}, "", 0},
        {"tip of a turned box's corner", {1.728f, 0, -35}, {1.728f, 0, -25}, "Tipped", 4.9959493f},
    };
    Twin t;
    t.both([](PhysicsScene& s) {
        s.box("Box", {0, 0, 0}, {2, 2, 2});
        s.sphere("Ball", {10, 0, 0}, 1);
        s.capsule("Capsule", {20, 0, 0}, 0.5f, 6, 2);
        auto& m = s.world.createObject("Mesh");
        m.setPosition({0, 0, 20});
        m.addComponent<MeshCollider>()->setMesh({{-2, 0, -2}, {2, 0, -2}, {0, 0, 2}}, {0, 1, 2});
        s.trigger("Volume", {0, 20, -20}, {2, 2, 2});
        // A 2 m cube with a corner pointing along x, at x = sqrt 3 from its centre.
        s.box("Tipped", {0, 0, -30}, {2, 2, 2}).setRotation(Quat(math::normalized(Vec3(1, 1, 1)), Vec3(1, 0, 0)));
        s.steps(1);
    });
    ASSERT_GT(t.tree.physics.staticTreeSize(), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit a, b;
        bool ha = t.tree.physics.lineCast(c.from, c.to, a);
        bool hb = t.bullet.physics.lineCast(c.from, c.to, b);
        ASSERT_EQ(ha, hb) << describe(ha, a) << " / Bullet: " << describe(hb, b);
        ASSERT_EQ(ha, *c.expect != 0);
        if (!ha) continue;
        EXPECT_EQ(a.collider->object().name(), c.expect);
        EXPECT_EQ(a.collider.get()->object().name(), b.collider->object().name());
        EXPECT_NEAR(a.distance, c.distance, 1e-4f);  // exact
        EXPECT_NEAR(a.distance, b.distance, 0.01f);  // Bullet's stops short by up to its centimetre
    }
}

// Every ray finds the exact answer (the same collider, the distance within 1e-4 m), worked out
// apart in double precision. Against Bullet (its default ray test, as the game's queries use it):
// its cast of a box, ball or capsule (the sub-simplex cast) stops as soon as it is within about a
// centimetre of the surface, so it reports rays that pass that close as hits (and now and then one
// that passes a box by decimetres), and its distances come short, by millimetres head on and by up
// to a metre and more along a face at a glancing angle.
// So where both hit the same collider Bullet's hit is not beyond ours; where they differ, Bullet's
// hit is the nearer one, or ours lies on a surface met within Bullet's tolerance of the start.
// (Bullet's GJK ray test answers more of these rays otherwise, not fewer: it rounds a box's edges
// by the collision margin, takes a ray from inside a shape for a hit at distance 0, and stops
// within a millimetre of the surface, decimetres early along a face at a glancing angle.)
TEST(StaticTree, HundredThousandRandomRaysHitWhatBulletHits) {
    Twin t;
    t.both([](PhysicsScene& s) {
        randomLevel(s, 24, 80);
        s.steps(1);
    });
    ASSERT_EQ(t.tree.physics.staticTreeSize(), 81u);
    const std::vector<Collider*> colliders = t.tree.world.findObjectsOfType<Collider>();
    Random r(7);
    int unexplained = 0, inexact = 0, hits = 0, agree = 0, within1e4 = 0, graze = 0;
    float worstGap = 0;
    auto offSurface = [](const RaycastHit& h) {
        const Collider& c = *h.collider;
        Vec3 local = math::inverse(c.worldRotation()) * (h.point - c.worldCentre());
        return math::distance(c.closestPointLocal(c.slot().dims, local), local);
    };
    for (int i = 0; i < 100000; ++i) {
        Ray ray = randomRay(r);
        LayerMask mask = i % 5 == 0 ? LayerMask::of(3) : LayerMask::all();
        bool triggers = i % 7 == 0;
        RaycastHit a, b;
        bool ha, hb;
        Vec3 end = ray.to;
        if (i % 2 == 0) {
            ha = t.tree.physics.lineCast(ray.from, ray.to, a, mask, triggers);
            hb = t.bullet.physics.lineCast(ray.from, ray.to, b, mask, triggers);
        } else {
            Vec3 dir = ray.to - ray.from;
            ha = t.tree.physics.rayCast(ray.from, dir, a, 30.0f, mask, triggers);
            hb = t.bullet.physics.rayCast(ray.from, dir, b, 30.0f, mask, triggers);
            end = ray.from + math::normalized(dir) * 30.0f;
        }
        hits += ha;
        ExactHit exact = exactFirst(colliders, ray.from, end, mask, triggers);
        // Meshes are met by Bullet's own float triangle test, kept step for step so edges answer
        // as Bullet's do; built by clang, a glancing hit on one is 1.6e-4 m off the exact answer.
        double tolerance = exact.collider && exact.collider->slot().dims.kind == ShapeDims::Mesh ? 5e-4 : 1e-4;
        bool isExact = ha == (exact.collider != nullptr) &&
                       (!ha || (a.collider.get() == exact.collider && std::fabs(a.distance - exact.distance) <= tolerance));
        if (!isExact && ++inexact <= 10)
            ADD_FAILURE() << "ray " << i << ": tree " << describe(ha, a) << ", exact "
                          << (exact.collider ? exact.collider->object().name() + " at " + std::to_string(exact.distance) : "nothing");
        bool explained;
        if (ha == hb && (!ha || a.collider->object().name() == b.collider->object().name())) {
            float gap = ha ? std::fabs(a.distance - b.distance) : 0.0f;
            worstGap = std::max(worstGap, gap);
            within1e4 += gap <= 1e-4f;
            ++agree;
            // Bullet stops short, never beyond the surface.
            explained = !ha || b.distance <= a.distance + 1e-4f;
        } else {
            ++graze;
            // Bullet takes a ray that passes near a shape for a hit, and misses a surface met
            // within its tolerance of the start; ours is then the exact answer, on the surface.
            explained = (hb && (!ha || b.distance < a.distance)) || (ha && a.distance < 0.1f);
            if (ha) explained = explained && offSurface(a) <= 5e-3f;
        }
        if (!explained && ++unexplained <= 10)
            ADD_FAILURE() << "ray " << i << " (" << ray.from.x << ", " << ray.from.y << ", " << ray.from.z << ") -> ("
                          << ray.to.x << ", " << ray.to.y << ", " << ray.to.z << "): tree " << describe(ha, a)
                          << ", Bullet " << describe(hb, b) << " off its surface by " << (hb ? offSurface(b) : -1.0f);
    }
    RecordProperty("agree", agree);
    RecordProperty("agreeWithin1e-4", within1e4);
    RecordProperty("bulletGrazes", graze);
    std::printf("rays %d: same answer %d (distance within 1e-4 m: %d, worst gap %.4f m), Bullet's centimetre grazes %d\n",
                100000, agree, within1e4, worstGap, graze);
    EXPECT_EQ(inexact, 0);
    EXPECT_EQ(unexplained, 0);
    EXPECT_GE(agree, 99000);
    EXPECT_GT(hits, 20000);  // the rays do meet the level
}

TEST(StaticTree, RayCastAllAndSphereOverlapsAgreeWithBullet) {
    Twin t;
    t.both([](PhysicsScene& s) {
        randomLevel(s, 5, 60);
        s.sphere("Dynamic", {0, 3, 0}, 1, 1.0f);  // a body: still Bullet's to answer
        s.steps(1);
    });
    Random r(11);
    std::vector<Collider*> oa, ob;
    for (int i = 0; i < 2000; ++i) {
        Ray ray = randomRay(r);
        // Every collider along the ray, as the closest-hit cast sees the first; Bullet finds each
        // of them too (and, generous at grazes, a few more).
        auto a = t.tree.physics.rayCastAll(ray.from, ray.to - ray.from, 40.0f);
        auto b = t.bullet.physics.rayCastAll(ray.from, ray.to - ray.from, 40.0f);
        RaycastHit first;
        bool any = t.tree.physics.rayCast(ray.from, ray.to - ray.from, first, 40.0f);
        ASSERT_EQ(any, !a.empty()) << "ray " << i;
        if (any) {
            EXPECT_EQ(a[0].collider.get(), first.collider.get()) << "ray " << i;
            EXPECT_NEAR(a[0].distance, first.distance, 1e-4f) << "ray " << i;
        }
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (k > 0) {
                EXPECT_LE(a[k - 1].distance, a[k].distance);
            }
            bool seen = a[k].distance < 0.1f;  // Bullet misses a surface met this close to the start
            for (const auto& h : b) seen = seen || h.collider->object().name() == a[k].collider->object().name();
            EXPECT_TRUE(seen) << "ray " << i << ": " << a[k].collider->object().name();
        }
        float radius = r.range(0.0f, 4.0f);
        t.tree.physics.overlapSphere(ray.from, radius, oa, i % 3 ? LayerMask::all() : LayerMask::of(3), i % 2 == 0);
        t.bullet.physics.overlapSphere(ray.from, radius, ob, i % 3 ? LayerMask::all() : LayerMask::of(3), i % 2 == 0);
        ASSERT_EQ(oa.size(), ob.size()) << "sphere " << i;
        for (std::size_t k = 0; k < oa.size(); ++k) EXPECT_EQ(oa[k]->object().name(), ob[k]->object().name());
    }
}

TEST(StaticTree, MovedAndRemovedGeometryLeavesTheTree) {
    PhysicsScene s;
    auto& wall = s.box("Wall", {0, 0, 5}, {4, 4, 1});
    auto& other = s.box("Other", {0, 0, 10}, {4, 4, 1});
    s.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Wall");
    EXPECT_EQ(s.physics.staticTreeSize(), 2u);
    wall.setPosition({0, 0, 20});  // moved by game code: Bullet answers for it from the next step on
    s.steps(1);
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Other");
    EXPECT_EQ(s.physics.staticTreeSize(), 1u);
    s.world.destroy(other);
    s.steps(1);
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Wall");
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);
    EXPECT_EQ(s.physics.staticTreeSize(), 0u);
}
