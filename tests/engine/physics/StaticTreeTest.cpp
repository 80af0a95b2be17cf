// Queries against static colliders are answered by our own tree: they must find what Bullet finds.
// Each layout is built twice, once answered through the tree and once through Bullet alone.
#include "PhysicsTestSupport.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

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

// Bullet's ray cast of a box, ball or capsule (the sub-simplex cast) stops as soon as it is within
// about a centimetre of the surface: it reports rays that pass that close as hits, and its distances
// come short by up to a few centimetres, most at glancing angles. Ours are exact. So, against
// Bullet: where both hit the same collider, the distances agree to the centimetre and the tree's
// hit point lies on the collider's surface; where they differ, Bullet's hit is the nearer one and
// its point lies within Bullet's centimetre of the surface of what it hit.
TEST(StaticTree, HundredThousandRandomRaysHitWhatBulletHits) {
    Twin t;
    t.both([](PhysicsScene& s) {
        randomLevel(s, 24, 80);
        s.steps(1);
    });
    ASSERT_EQ(t.tree.physics.staticTreeSize(), 81u);
    Random r(7);
    int unexplained = 0, hits = 0, agree = 0, within1e4 = 0, graze = 0;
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
        if (i % 2 == 0) {
            ha = t.tree.physics.lineCast(ray.from, ray.to, a, mask, triggers);
            hb = t.bullet.physics.lineCast(ray.from, ray.to, b, mask, triggers);
        } else {
            Vec3 dir = ray.to - ray.from;
            ha = t.tree.physics.rayCast(ray.from, dir, a, 30.0f, mask, triggers);
            hb = t.bullet.physics.rayCast(ray.from, dir, b, 30.0f, mask, triggers);
        }
        hits += ha;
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
            if (k > 0) EXPECT_LE(a[k - 1].distance, a[k].distance);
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
