// Body and head damage of an enemy, its dead replacement, and the score and rank it earns.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/RigidBody.h"
#include "game/enemies/AIdamageHEAD.h"
#include "game/enemies/ScoreManager.h"
#include "game/enemies/ZombieDamage.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// The clips are declared before the world, so they are destroyed after it and the pointers kept by
// the score manager stay valid while the world is torn down.
struct Level {
    AudioClip hit{"hit", 0.2f}, rankUp{"rank", 1.0f};
    World world;
    ScoreManager* score = nullptr;
    SceneObject* deadTemplate = nullptr;

    Level() {
        auto& sm = world.createObject("ScoreManager");
        sm.setTag("ScoreManager");
        score = sm.addComponent<ScoreManager>();
        sm.addComponent<AudioSource>();
        score->hitSound = &hit;
        score->rankSound = &rankUp;
        deadTemplate = &world.createTemplateObject("ZombieDead");
        // Starts the score manager before an enemy exists, since an enemy looks it up in its own
        // start.
        world.step();
    }

    // An enemy root with its body health and a head collider object below it.
    ZombieDamage* enemy(float body, float head, const char* name = "Zombie") {
        auto& root = world.createObject(name);
        root.setPosition({1, 0, 5});
        auto* z = root.addComponent<ZombieDamage>();
        z->hitPoints = body;
        z->deadReplacement = ObjectRef(deadTemplate);
        auto& pos = world.createObject("Hips", &root);
        // With the root at (1, 0, 5) the hips stand at (1, 1, 5). The metre between them lets a
        // test tell a body placed at GOPos from one placed at the root.
        pos.setLocalPosition({0, 1, 0});
        z->GOPos = ObjectRef(pos);
        // The head hangs below the hips, so a message sent upwards from it reaches its own
        // component first and then the ZombieDamage on the root.
        auto& h = world.createObject("Head", &pos);
        h.addComponent<AIdamageHEAD>()->hitPoints = head;
        world.step();  // start: finds the score manager
        return z;
    }
    SceneObject* head(ZombieDamage* z) { return z->object().find("Hips/Head"); }
    // Counts spawned replacements by name. The template bears the same name but is not among
    // allObjects(), so the count is 0 before a kill.
    int bodies() const {
        int n = 0;
        for (auto* o : world.allObjects()) n += o->name() == "ZombieDead";
        return n;
    }
};

}  // namespace

TEST(ZombieDamage, EarlierHitsShowTheMarkerButTheKillingHitDoesNot) {
    Level lv;
    auto* z = lv.enemy(100, 1000);
    z->object().sendMessageUpwards("ApplyDamage", 50, SendOptions::DontRequireReceiver);
    // 0.12 s is just past the tenth of a second the marker waits, so the countdown from 1 has lost
    // no more than a frame or two and is still above 0.9.
    lv.world.runSeconds(0.12);
    EXPECT_FLOAT_EQ(z->hitPoints, 50.0f);
    EXPECT_GT(lv.score->time, 0.9f);  // set to 1 a tenth of a second after the hit
    lv.world.runSeconds(1.2);
    EXPECT_LE(lv.score->alphaHit, 0.0f);  // faded in one second
    ObjectRef enemy(z->object());
    // The 50 points left minus 50 give exactly 0, and that is already enough to kill.
    z->object().sendMessageUpwards("ApplyDamage", 50, SendOptions::DontRequireReceiver);
    lv.world.runSeconds(0.5);
    EXPECT_FALSE(enemy);
    EXPECT_LE(lv.score->time, 0.0f);  // the marker routine went with the enemy
    EXPECT_EQ(lv.score->currentScore, 20);
    EXPECT_EQ(lv.bodies(), 1);
}

TEST(ZombieDamage, ExcessDamageIsLostAndTheDeadTakeNoMore) {
    Level lv;
    auto* z = lv.enemy(30, 1000);
    auto& obj = z->object();
    obj.sendMessageUpwards("ApplyDamage", 500, SendOptions::DontRequireReceiver);
    // The value is not clamped at zero: 30 - 500 = -470. The surplus of 470 changes neither the
    // score nor the number of bodies.
    EXPECT_FLOAT_EQ(z->hitPoints, -470.0f);
    // Still in this frame: the enemy is gone only at its end, and takes nothing more till then.
    obj.sendMessageUpwards("ApplyDamage", 50, SendOptions::DontRequireReceiver);
    // Asks for the replacement directly, past the hit points, to show that Replace itself also
    // works just once for an enemy.
    obj.sendMessage("Replace", {}, SendOptions::RequireReceiver);
    lv.world.step();
    EXPECT_EQ(lv.score->currentScore, 20);
    EXPECT_EQ(lv.bodies(), 1);
}

TEST(ZombieDamage, TheDeadBodyTakesThePoseOfGOPos) {
    Level lv;
    auto* z = lv.enemy(10, 10);
    z->object().setEulerAngles({0, 90, 0});
    // Taken before the kill, because GOPos is a child of the enemy and goes with it at the end of
    // the frame.
    Vec3 at = z->GOPos->position();
    z->ApplyDamage(10);
    lv.world.step();
    SceneObject* body = nullptr;
    for (auto* o : lv.world.allObjects())
        if (o->name() == "ZombieDead") body = o;
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(math::distance(body->position(), at), 0.0f, 1e-5f);
    EXPECT_NEAR(body->eulerAngles().y, 90.0f, 1e-3f);
}

TEST(ZombieDamage, TheDeadBodyGoesOnInTheEnemysMotion) {
    Level lv;
    // The template must have its rigid body before the kill, since the replacement is copied from
    // it and needs one to take over the motion.
    lv.deadTemplate->addComponent<RigidBody>()->setUseGravity(false);
    auto* z = lv.enemy(10, 10);
    auto* rb = z->object().addComponent<RigidBody>();
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 3});
    rb->setAngularVelocity({0, 30, 0});
    lv.world.step();
    // Read after the step, which may have changed the velocities a little, and right before the
    // kill, so these are the values to be handed over.
    Vec3 v = rb->velocity(), w = rb->angularVelocity();
    ASSERT_GT(v.z, 2.9f);
    z->ApplyDamage(10);
    // No step runs between the kill and this search. The replacement exists as soon as ApplyDamage
    // returns, and its velocities are still untouched by physics.
    RigidBody* dead = nullptr;
    for (auto* o : lv.world.allObjects())
        if (o->name() == "ZombieDead") dead = o->getComponent<RigidBody>();
    ASSERT_NE(dead, nullptr);
    EXPECT_NEAR(math::distance(dead->velocity(), v), 0.0f, 1e-4f);
    EXPECT_NEAR(math::distance(dead->angularVelocity(), w), 0.0f, 1e-3f);
}

TEST(ZombieDamage, WithoutADeadReplacementTheEnemyVanishesForNothing) {
    Level lv;
    auto* z = lv.enemy(10, 10);
    // An empty reference leaves nothing to spawn. The enemy is removed all the same, but the 20
    // points are not given.
    z->deadReplacement = ObjectRef();
    ObjectRef enemy(z->object());
    z->ApplyDamage(20);
    lv.world.step();
    EXPECT_FALSE(enemy);
    EXPECT_EQ(lv.score->currentScore, 0);
    EXPECT_EQ(lv.bodies(), 0);
}

struct HeadCase {
    const char* name;
    float body, head, damage;
    double replacedAfter;  // seconds; negative: not replaced
};

class HeadAndBody : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadAndBody, ReplaceOnceForTwentyPoints) {
    const HeadCase& k = GetParam();
    Level lv;
    auto* z = lv.enemy(k.body, k.head);
    ObjectRef enemy(z->object());
    // One message damages both parts on its way up from the head. With body 200, head 100 and
    // damage 100, the head drops to 0 and the body keeps 100.
    lv.head(z)->sendMessageUpwards("ApplyDamage", k.damage, SendOptions::DontRequireReceiver);
    double start = lv.world.time().time;
    while (enemy && lv.world.time().time - start < 1.0) lv.world.step();
    if (k.replacedAfter < 0) {
        EXPECT_TRUE(enemy);
        EXPECT_EQ(lv.score->currentScore, 0);
        return;
    }
    // Gone at the end of the frame in which it was replaced.
    EXPECT_NEAR(lv.world.time().time - start, k.replacedAfter + 1.0 / 60, 1.5 / 60);
    // Outlasts the head's 0.2 s delay. Where the body has replaced the enemy at once, a second
    // replacement or another 20 points from the head would show up by now.
    lv.world.runSeconds(0.5);
    EXPECT_EQ(lv.score->currentScore, 20);
    EXPECT_EQ(lv.bodies(), 1);
}

// What is left after the hit, body then head: 0 and 0, 100 and 0, 100 and 50. An empty body acts
// in the same frame, an empty head after 0.2 s, and the last enemy stays.
INSTANTIATE_TEST_SUITE_P(Cases, HeadAndBody,
                         ::testing::Values(HeadCase{"BothEmptyBodyReplacesAtOnce", 100, 100, 100, 0.0},
                                           HeadCase{"HeadEmptyReplacesAFifthLater", 200, 100, 100, 0.2},
                                           HeadCase{"NeitherEmpty", 200, 150, 100, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AIdamageHEAD, ReplaceWithoutABodyOnlyLogsTheMissingReceiver) {
    World world;
    auto& head = world.createObject("LoneHead");
    head.addComponent<AIdamageHEAD>();
    // Lets the head start before it is hit. Its default hit points are kept, so the test relies on
    // 100 damage using them up.
    world.step();
    LogCapture logs;
    head.sendMessage("ApplyDamage", 100, SendOptions::DontRequireReceiver);
    // Replace is sent 0.2 s after the hit, so the error appears within this run and not at the hit
    // itself.
    world.runSeconds(0.3);
    EXPECT_EQ(logs.texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(logs.contains("Replace"));
}

// Scores move in twenties, so a threshold shows only to within 20: rank 1 at 100 and rank 2 at 120
// place it above 100 and at most at 120. 24 kills end at 480, the last score checked.
TEST(ScoreManager, RankRisesAtSixtyOneTwentyTwoFortyFourEighty) {
    Level lv;
    std::vector<std::pair<int, int>> seen;  // (score, rank) after each kill
    for (int kill = 0; kill < 24; ++kill) {
        lv.score->addScore(20);
        seen.emplace_back(lv.score->currentScore, lv.score->rank);
    }
    auto rankAt = [&](int score) {
        for (auto& [s, r] : seen)
            if (s == score) return r;
        // A score that never occurred gives -1, which matches no expected rank and so fails the
        // check.
        return -1;
    };
    EXPECT_EQ(rankAt(20), 0);
    EXPECT_EQ(rankAt(40), 0);
    EXPECT_EQ(rankAt(60), 1);
    EXPECT_EQ(rankAt(100), 1);
    EXPECT_EQ(rankAt(120), 2);
    EXPECT_EQ(rankAt(220), 2);
    EXPECT_EQ(rankAt(240), 3);
    EXPECT_EQ(rankAt(460), 3);
    EXPECT_EQ(rankAt(480), 4);
    EXPECT_EQ(lv.score->pointsToNextRank, 950);
}

TEST(ScoreManager, PassingTwoThresholdsAtOnceRaisesTheRankByOne) {
    Level lv;
    // 200 lies beyond both 60 and 120, yet one call raises the rank one time. The next threshold
    // is then 250, 50 above the new score, and not the 120 that was jumped over.
    lv.score->addScore(200);
    EXPECT_EQ(lv.score->rank, 1);
    EXPECT_EQ(lv.score->pointsToNextRank, 250);
}

TEST(ScoreManager, FurtherHitResetsTheMarkerToFull) {
    Level lv;
    // 1000 points keep both hits of 1 from killing, as a kill would end the marker routine.
    auto* z = lv.enemy(1000, 1000);
    z->ApplyDamage(1);
    lv.world.runSeconds(0.6);
    // 0.6 s less the 0.1 s delay leaves 0.5 s of fading, from 1 down to 0.5.
    EXPECT_NEAR(lv.score->alphaHit, 0.5f, 0.03f);
    z->ApplyDamage(1);
    lv.world.runSeconds(0.12);
    // Without the reset the marker would have faded on to about 0.38.
    EXPECT_GT(lv.score->alphaHit, 0.95f);
}

TEST(ScoreManager, HitSoundForEveryHitThatShowsTheMarkerRankSoundOnRising) {
    Level lv;
    auto& audio = lv.world.system<AudioSystem>();
    // Each enemy goes from 100 to 40 and then to -20, so it gives one marker and one kill. Three
    // kills make 60 points, just enough for the first rank.
    for (int kill = 0; kill < 3; ++kill) {
        auto* z = lv.enemy(100, 1000);
        z->ApplyDamage(60);  // shows the marker
        // Longer than the tenth of a second before the marker shows. A second hit any sooner would
        // kill the enemy and its routine before the sound was played.
        lv.world.runSeconds(0.2);
        z->ApplyDamage(60);  // kills: no marker
        lv.world.runSeconds(0.2);
    }
    auto hits = audio.startsOf("hit");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_TRUE(hits[0].oneShot);
    EXPECT_FLOAT_EQ(hits[0].scale, 0.5f);
    EXPECT_EQ(hits[0].object, "ScoreManager");
    auto ranks = audio.startsOf("rank");
    ASSERT_EQ(ranks.size(), 1u);  // the third kill: 60 points, rank 1
    EXPECT_EQ(ranks[0].object, "One shot audio");
    EXPECT_FLOAT_EQ(ranks[0].volume, 1.0f);
    EXPECT_EQ(lv.score->rank, 1);
}

TEST(ScoreManager, DisplayNearTheBottomLeftAndTheMarkerCentred) {
    Level lv;
    Texture marker;
    // An odd width shows how halves are rounded: the positions fit a 1280 by 720 screen, where
    // (1280 - 33) / 2 = 623.5 becomes 623 and (720 - 20) / 2 = 350.
    marker.width = 33;
    marker.height = 20;
    lv.score->hitCrosshairTexture = &marker;
    lv.score->addScore(60);
    lv.score->time = 0.75f;
    lv.world.step();
    // Keeps the score manager's own items in drawing order. The checks go by index: two captions,
    // each followed by its value, then the marker.
    std::vector<GuiDrawItem> items;
    for (auto& i : lv.world.system<Gui>().drawList())
        if (i.owner.find(":ScoreManager") != std::string::npos) items.push_back(i);
    ASSERT_EQ(items.size(), 5u);
    std::vector<std::pair<std::string, Rect>> labels;
    for (int i = 0; i < 4; ++i) labels.emplace_back(items[static_cast<std::size_t>(i)].text, items[static_cast<std::size_t>(i)].rect);
    EXPECT_EQ(labels, (std::vector<std::pair<std::string, Rect>>{{" SCORE :", {40, 640, 100, 60}},
                                                                {"60", {100, 640, 160, 60}},
                                                                {" LVL :", {40, 610, 100, 60}},
                                                                {"1", {100, 610, 160, 60}}}));
    EXPECT_EQ(items[4].kind, GuiItemKind::Texture);
    EXPECT_EQ(items[4].rect, (Rect{623, 350, 33, 20}));
    // The step counts time down by one frame before drawing, so the alpha is 0.75 - 1/60, about
    // 0.733.
    EXPECT_NEAR(items[4].color.a, 0.75f - 1.0f / 60, 1e-5f);
    EXPECT_FLOAT_EQ(items[0].color.a, 1.0f);  // the captions keep the plain colour
}
