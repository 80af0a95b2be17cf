// The three explosion templates: the amount by distance to each collider's box, the messages of
// each class and how they travel, the push, and when each leaves the scene.
#include "BlastYard.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "game/player/PlayerDamageNew.h"
#include "game/weapons/explosions/ExplosionAdvanced.h"

#include <gtest/gtest.h>

using namespace rm;
using blast_test::BlastYard;
using Heard = std::vector<std::string>;

// Inside the radius the amount is full × (1 - distance / radius), so 2.5 m of 5 gives 50. At 7 m
// the formula alone would give -40, and the expected 0 shows that it is held at zero.
TEST(Explosion, AmountFallsOffLinearlyToTheRadiusWithoutDividingByZero) {
    struct Case {
        float distance, radius, amount;
    } cases[] = {
        {0, 5, 100}, {2.5f, 5, 50}, {5, 5, 0}, {7, 5, 0},
        // A zero radius: full damage at the centre, none elsewhere (never NaN).
        {0, 0, 100}, {0.01f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Explosion::amountAt(c.distance, c.radius, 100), c.amount) << c.distance << " m, radius " << c.radius;
}

// Distance is taken to the nearest point of the box, not to its centre: Near is centred 3 m away
// but its face is at 2.5 m, hence 50. Order matters too, as the heard lists are compared whole.
TEST(Explosion, EachClassSendsItsMessagesWithTheAmountOfEachCollidersBox) {
    struct Case {
        const char* cls;
        Heard near, inside, grazed, parentOfNear;
    } cases[] = {
        {"Explosion-Advanced",
         {"ApplyDamage 50", "PlayerDamage 50", "Exploasion"},
         {"ApplyDamage 100", "PlayerDamage 100", "Exploasion"},
         {"ApplyDamage 0", "PlayerDamage 0", "Exploasion"},
         {"ApplyDamage 50", "PlayerDamage 50", "Exploasion"}},
        {"ExplosionScript",
         {"ApplyDamage 50", "PlayerDamage 50"},
         {"ApplyDamage 100", "PlayerDamage 100"},
         {"ApplyDamage 0", "PlayerDamage 0"},
         {"ApplyDamage 50", "PlayerDamage 50"}},
        // Sent to the collider's own object only: the parent hears nothing.
        {"explosion-advanced", {"ApplyDamage 50"}, {"ApplyDamage 100"}, {"ApplyDamage 0"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        BlastYard y;
        // The holder has no collider, so whatever its probe hears must have travelled up from its
        // child Near.
        auto& holder = y.world.createObject("Holder");
        auto& parentProbe = y.probe(holder);
        auto& near = y.probe(y.box("Near", {3, 0, 0}, {1, 1, 1}, &holder));        // box face 2.5 m away
        auto& inside = y.probe(y.box("Inside", {0, 0, 0.2f}, {1, 1, 1}));           // holds the centre
        auto& grazed = y.probe(y.box("Grazed", {0, 0, -5.5f}, {1, 1, 1}));          // face exactly at 5 m
        // The nearest face is 5.5 m away, outside the radius, so no message comes at all. Grazed,
        // exactly on the radius, does get one, with an amount of 0.
        auto& beyond = y.probe(y.box("Beyond", {0, 6, 0}, {1, 1, 1}));
        y.spawn(y.explosionTemplate(c.cls), {0, 0, 0});
        y.frames(1);
        EXPECT_EQ(near.heard, c.near);
        EXPECT_EQ(inside.heard, c.inside);
        EXPECT_EQ(grazed.heard, c.grazed);
        EXPECT_EQ(parentProbe.heard, c.parentOfNear);
        EXPECT_TRUE(beyond.heard.empty());
    }
}

TEST(Explosion, BodiesInTheRadiusAreThrownOutAndUp) {
    BlastYard y;
    // Without gravity, any upward speed measured below can come only from the blast.
    y.physics.setGravity({0, 0, 0});
    auto& nearCrate = y.crate("Near crate", {2, 0, 0});
    auto& farCrate = y.crate("Far crate", {8, 0, 0});
    y.box("Wall", {0, 0, 3}, {4, 2, 0.5f});  // no body: nothing to push, and no shield either
    auto& blast = y.explosionTemplate("ExplosionScript");
    // The power is set on the template before spawning, so the spawned blast starts with it.
    blast.getComponent<Explosion>()->explosionPower = 1000;
    y.spawn(blast, {0, 0, 0});
    y.frames(2);
    const Vec3 v = nearCrate.getComponent<RigidBody>()->velocity();
    EXPECT_GT(v.x, 0.5f);
    EXPECT_GT(v.y, 0.1f) << "the upward modifier lifts what lies level with the centre";
    // The far crate's nearest face is at 7.5 m, beyond the 5 m radius, so its velocity must be
    // exactly zero.
    EXPECT_EQ(farCrate.getComponent<RigidBody>()->velocity(), Vec3(0.0f));
}

// Each row is checked 0.1 s before and after the expected end: 2 s for the plain timeout, 0.7 s
// for the clip's length, and 2.5 s when an emitter adds its half second.
TEST(Explosion, LeavesTheSceneAsItsClassSays) {
    AudioClip boom{"boom", 0.7f};
    // NoSound leaves the list as the class has it, while NullClip puts in one null entry, so the
    // list is not empty but has nothing to play.
    enum Sound { NoSound, Clip, NullClip };
    struct Case {
        const char* what;
        const char* cls;
        bool destryObject;
        Sound sound;
        bool source, emitter;
        double aliveAt, goneAt;  // goneAt 0: never goes
    } cases[] = {
        {"no sound, destryObject", "Explosion-Advanced", true, NoSound, true, false, 1.9, 2.1},
        {"no sound, destryObject off: stays", "Explosion-Advanced", false, NoSound, true, false, 10, 0},
        {"a sound goes after its clip, destryObject or not", "Explosion-Advanced", false, Clip, true, false, 0.6, 0.8},
        {"a null clip is no sound: the timeout", "Explosion-Advanced", true, NullClip, true, false, 1.9, 2.1},
        {"a null clip and destryObject off: stays", "Explosion-Advanced", false, NullClip, true, false, 10, 0},
        {"sounds but no source: the timeout", "Explosion-Advanced", true, Clip, false, false, 1.9, 2.1},
        {"an emitter waits half a second first", "ExplosionScript", true, NoSound, false, true, 2.4, 2.6},
        {"lower case", "explosion-advanced", true, NoSound, false, false, 1.9, 2.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlastYard y;
        auto& t = y.explosionTemplate(c.cls);
        // Automatic play is off, so the source's settings cannot start a sound before the
        // explosion chooses one.
        if (c.source) t.addComponent<AudioSource>()->playOnAwake = false;
        if (c.emitter) t.addComponent<ParticleEmitter>();
        // The switch and the sounds are set only on templates that hold an ExplosionAdvanced; on
        // the others, the destryObject column has no effect.
        if (auto* adv = t.getComponent<ExplosionAdvanced>()) {
            adv->destryObject = c.destryObject;
            if (c.sound == Clip) adv->explosionSounds = {&boom};
            if (c.sound == NullClip) adv->explosionSounds = {nullptr};
        }
        y.spawn(t, {0, 0, 0});
        y.seconds(c.aliveAt);
        EXPECT_EQ(y.count("Blast"), 1) << "at " << c.aliveAt << " s";
        if (c.goneAt > 0) {
            // Time runs on from the first check, so only the difference is added: 1.9 s and then
            // 0.2 s to reach 2.1 s.
            y.seconds(c.goneAt - c.aliveAt);
            EXPECT_EQ(y.count("Blast"), 0) << "at " << c.goneAt << " s";
        }
    }
}

TEST(ExplosionAdvanced, PlaysOneOfItsSoundsOnItsOwnSource) {
    BlastYard y;
    AudioClip a{"a", 1.0f}, b{"b", 1.5f};
    auto& t = y.explosionTemplate("Explosion-Advanced");
    t.addComponent<AudioSource>()->playOnAwake = false;
    t.getComponent<ExplosionAdvanced>()->explosionSounds = {&a, &b};
    SceneObject* blast = y.spawn(t, {0, 0, 0});
    y.frames(1);
    auto* source = blast->getComponent<AudioSource>();
    ASSERT_TRUE(source->isPlaying());
    // Either clip is accepted, as the test does not fix which one is picked. It must be set as the
    // source's own clip, or this comparison would fail.
    EXPECT_TRUE(source->clip == &a || source->clip == &b);
}

// Starts the delayed push directly and looks on both sides of its 0.4 s wait: after 0.36 s the
// body is still at rest, and by 0.46 s it is moving away from the blast along z.
TEST(ExplosionAdvanced, ApplyForcePushesTheBodyAwayAfterFourTenthsOfASecond) {
    BlastYard y;
    y.physics.setGravity({0, 0, 0});
    auto& crate = y.crate("Crate", {0, 0, 2});
    auto* body = crate.getComponent<RigidBody>();
    // A body this light gains a clearly measurable speed from the push.
    body->setMass(0.01f);
    auto& t = y.explosionTemplate("Explosion-Advanced");
    t.getComponent<ExplosionAdvanced>()->explosionRadius = 0.5f;  // the blast itself misses the crate
    SceneObject* blast = y.spawn(t, {0, 0, 0});
    y.frames(1);
    auto* adv = blast->getComponent<ExplosionAdvanced>();
    adv->startRoutine(adv->ApplyForce(Ref<RigidBody>(body)));
    y.seconds(0.36);
    EXPECT_EQ(body->velocity(), Vec3(0.0f));
    y.seconds(0.1);
    EXPECT_GT(body->velocity().z, 0.5f);
}

// Runs the blast against the real health component instead of a probe. This class sends both
// ApplyDamage and PlayerDamage with 50, so the fall from 100 to 50 also shows that the player is
// charged once, not twice.
TEST(ExplosionAdvanced, HurtsThePlayersHealthAndShakesTheView) {
    BlastYard y;
    AnimationClip shake{"exploasion", 0.5f};
    auto& player = y.box("Player", {3, 0, 0}, {1, 2, 1});  // box face 2.5 m from the blast: 50
    player.setTag("Player");
    player.addComponent<AudioSource>()->playOnAwake = false;
    auto& view = y.world.createObject("Main Camera", &player);
    auto* camAnim = view.addComponent<Animation>();
    camAnim->playAutomatically = false;
    camAnim->clips = {&shake};
    auto* health = player.addComponent<PlayerDamageNew>();
    health->hitPoints = 100;
    health->explShake = ObjectRef(view);
    // The player gets a frame to start before the blast is spawned.
    y.frames(1);
    y.spawn(y.explosionTemplate("Explosion-Advanced"), {0, 0, 0});
    y.frames(1);
    EXPECT_FLOAT_EQ(health->hitPoints, 50.0f);
    EXPECT_TRUE(camAnim->isPlaying("exploasion"));
}
