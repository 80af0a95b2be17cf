// The hand grenade: the charge and throw in the hand, the HUD, and the thrown grenade's two kinds.
#include "explosions/BlastYard.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Renderer.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/GrenadeScript.h"
#include "game/weapons/RotateGrenade.h"

#include <gtest/gtest.h>

using namespace rm;
using blast_test::BlastYard;

namespace {

// Records the three messages a going-off grenade sends (into a list that may outlive it).
class GrenadeListener : public Component {
    RM_COMPONENT_CLASS(GrenadeListener)
public:
    std::vector<std::string> own;
    // Points at the component's own list unless a test redirects it. A grenade that removes itself
    // takes its components along, so a test that reads the messages afterwards must aim this at a
    // vector of its own. The pointer refers to a member of this very object, so a copied listener
    // would go on writing into the original's list.
    std::vector<std::string>* heard = &own;
    void Destruct() { heard->push_back("Destruct"); }
    void BreakAll() { heard->push_back("BreakAll"); }
    void Explode() { heard->push_back("Explode"); }
};
// The strings are the names the messages are sent under, so they must stay spelled exactly as the
// grenade sends them; the handlers do no more than note the order of arrival.
RM_DESCRIBE(GrenadeListener, "GrenadeTestListener") {
    c.method<&GrenadeListener::Destruct>("Destruct");
    c.method<&GrenadeListener::BreakAll>("BreakAll");
    c.method<&GrenadeListener::Explode>("Explode");
}

// A hand with a grenade weapon, its clips and spawn point (which looks down +x), and a grenade
// template of half a kilogram without gravity, so a throw's velocity tells its force.
struct Hand : BlastYard {
    // The lengths feed the speed checks: a 0.9 s draw runs at speed 1, and a 0.8 s throw squeezed
    // into 0.4 s runs at speed 2. Changing a length changes the expected speed with it.
    AnimationClip draw{"DrawAXE", 0.9f}, pull{"GrenadePull", 0.5f}, throwClip{"GrenadeThrow", 0.8f};
    AudioClip drawSound{"grenadeDraw", 0.5f};
    GUISkin skin;
    Texture cross;
    SceneObject* weapon = nullptr;
    GrenadeScript* g = nullptr;
    Animation* anim = nullptr;
    Renderer* inHand = nullptr;

    Hand() {
        physics.setGravity({0, 0, 0});
        weapon = &world.createObject("Grenades");
        weapon->setPosition({0, 1.5f, 0});
        weapon->addComponent<AudioSource>()->playOnAwake = false;
        g = weapon->addComponent<GrenadeScript>();
        auto& model = world.createObject("Model", weapon);
        anim = model.addComponent<Animation>();
        anim->playAutomatically = false;
        anim->clips = {&draw, &pull, &throwClip};
        inHand = model.addComponent<Renderer>();
        auto& spawn = world.createObject("SpawnPos", weapon);
        spawn.setLocalPosition({0.5f, 0, 0});
        // A yaw of 90 degrees turns the forward axis from +z to +x, while the weapon itself keeps
        // looking down +z. A throw that took the weapon's direction instead of the spawn point's
        // would therefore show up in z.
        spawn.setLocalEulerAngles({0, 90, 0});
        // The template carries the same name as the grenades copied from it. The tests that expect
        // thrown() to be empty depend on templates being left out of that search, and on the name
        // matching whole, since the weapon is called "Grenades".
        auto& t = world.createTemplateObject("Grenade");
        auto* body = t.addComponent<RigidBody>();
        body->setMass(0.5f);
        t.addComponent<SphereCollider>()->setRadius(0.05f);
        g->weaponAnim = ObjectRef(model);
        g->grenadeRenderer = Ref<Renderer>(inHand);
        g->spawnPos = ObjectRef(spawn);
        g->grenade = Ref<RigidBody>(body);
        g->soundDraw = &drawSound;
        skin.name = "grenadeHud";
        // The HUD test expects the two numbers in this "value" style and the captions in "label",
        // which needs no entry here.
        skin.customStyles.emplace_back();
        skin.customStyles.back().name = "value";
        g->mySkin = &skin;
        cross.name = "cross";
        cross.width = 64;
        // Half of 30 is 15, an odd height, so centring it on a 720 pixel screen gives 352.5 and
        // brings the rounding to whole pixels into play.
        cross.height = 30;
        g->crosshair = &cross;
    }
    // Brings the hand to the ready state: the draw needs 0.6 s, and 0.62 s is one 0.02 s frame
    // more. Tests that press "Fire" call this first, because a hand that is not yet selected is
    // not ready to charge.
    void drawn() {
        frames(1);
        g->startRoutine(g->DrawWeapon());
        seconds(0.62);
    }
    std::vector<SceneObject*> thrown() const { return named("Grenade"); }
};

}  // namespace

TEST(GrenadeScript, DrawTakesSixTenthsOfASecondAndTheHudShowsCountAndPower) {
    Hand h;
    h.frames(1);
    h.g->startRoutine(h.g->DrawWeapon());
    EXPECT_EQ(h.weapon->getComponent<AudioSource>()->clip, &h.drawSound);
    EXPECT_FLOAT_EQ(h.anim->state("DrawAXE")->speed, 1.0f);  // its own 0.9 s
    EXPECT_TRUE(h.anim->isPlaying("DrawAXE"));
    // The two waits bracket the 0.6 s draw: at 0.58 s the hand is not ready, at 0.62 s it is.
    h.seconds(0.58);
    EXPECT_FALSE(h.g->selected);
    h.seconds(0.04);
    EXPECT_TRUE(h.g->selected);

    const GuiDrawList& drawn = h.world.system<Gui>().drawList();
    struct Want {
        const char* text;
        Rect rect;
        const char* style;
    } want[] = {
        {"Grenades : ", {1080, 685, 200, 80}, "label"},
        {"3", {1170, 685, 200, 80}, "value"},
        {"Throwing Power : ", {1080, 655, 200, 80}, "label"},
        {"0%", {1210, 655, 200, 80}, "value"},
    };
    // Four texts and the crosshair, in drawing order. The assertion ends the test on a wrong
    // count, so the indexing below cannot run past the list.
    ASSERT_EQ(drawn.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[i].text, want[i].text);
        EXPECT_EQ(drawn[i].rect, want[i].rect) << want[i].text;
        EXPECT_EQ(drawn[i].style, want[i].style) << want[i].text;
    }
    // The crosshair at half its size, centred in whole pixels: ((1280 - 32) / 2, (720 - 15) / 2).
    EXPECT_EQ(drawn[4].kind, GuiItemKind::Texture);
    // The exact vertical centre is 352.5 and the expected value is 352, so the half pixel is
    // dropped, not rounded up.
    EXPECT_EQ(drawn[4].rect, (Rect{624, 352, 32, 15}));
}

// Rounding -0.3 gives a negative zero, which plain formatting would print with its sign; the bar
// can dip below zero for a moment while it falls, so this case does occur. The 49.6 case tells
// rounding from cutting off, which would give 49.
TEST(GrenadeScript, ThePowerShowsAsAWholeNumberAndNeverAsMinusZero) {
    struct Case {
        float power;
        const char* text;
    } cases[] = {{0, "0%"}, {-0.3f, "0%"}, {-0.0f, "0%"}, {49.6f, "50%"}, {80, "80%"}, {100, "100%"}};
    for (const auto& c : cases) EXPECT_EQ(GrenadeScript::powerText(c.power), c.text) << c.power;
}

// The threshold is strict: exactly 50 puts the pin back, 50.5 throws. Each case builds a new hand,
// so the count of three grenades and the animation states start afresh.
TEST(GrenadeScript, ALetGoAboveHalfThrowsWithPowerTimesThrowForceAlongTheSpawnPoint) {
    struct Case {
        float power;
        bool throws;
    } cases[] = {{50, false}, {50.5f, true}, {80, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        Hand h;
        h.drawn();
        h.g->powerIncreaseSpeed = 0;  // the power stays where it is put
        h.buttonDown("Fire");
        // The press needs a frame of its own before the release, so that the script sees a charge
        // begin and then a let-go. The power is overwritten between the two, once the charge is
        // running.
        h.frames(1);
        h.g->thePower = c.power;
        h.buttonUp("Fire");
        h.frames(1);
        EXPECT_EQ(h.g->throwingGrenade, c.throws);
        if (!c.throws) {
            EXPECT_FLOAT_EQ(h.anim->state("GrenadePull")->speed, -1.0f) << "the pin goes back";
            // Far beyond the 0.2 s at which a throw would leave, so an empty list means that no
            // throw was begun, not that it is still on its way.
            h.seconds(1.5);
            EXPECT_TRUE(h.thrown().empty());
            EXPECT_EQ(h.g->grenadeCount, 3);
            continue;
        }
        EXPECT_FLOAT_EQ(h.anim->state("GrenadeThrow")->speed, 2.0f);  // 0.8 s played in 0.4
        // Nine frames of 0.02 s make 0.18 s, one short of the release. The tenth frame below makes
        // the grenade appear, hides the one in the hand and takes one off the count, all in the
        // same frame.
        h.frames(9);  // the throw leaves 0.2 s after the let-go
        EXPECT_TRUE(h.thrown().empty());
        EXPECT_TRUE(h.inHand->enabled());
        h.frames(1);
        auto thrown = h.thrown();
        // Stops the whole test on a wrong count, which keeps the access to thrown[0] below within
        // the list.
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_FALSE(h.inHand->enabled());
        EXPECT_EQ(h.g->grenadeCount, 2);
        // The force given at the release turns into velocity in the next physics step, so the
        // speed is read one frame after the grenade appears.
        h.frames(1);
        // One step of the force: v = F / m * dt, all along the spawn point's forward (+x).
        const Vec3 v = thrown[0]->getComponent<RigidBody>()->velocity();
        const float force = c.power * 15.0f;
        // For a power of 80 the force is 80 * 15 = 1200; divided by 0.5 kg and multiplied by 0.02
        // s that is 48 units a second. For 50.5 it is 757.5, or 30.3 units a second.
        EXPECT_NEAR(v.x, force / 0.5f * 0.02f, 0.01f);
        EXPECT_NEAR(v.z, 0.0f, 1e-3f);
        if (c.power == 80) {
            EXPECT_FLOAT_EQ(force, 1200.0f);
        }
        h.seconds(1.0);
        EXPECT_TRUE(h.inHand->enabled()) << "shown again after the throw";
        EXPECT_FALSE(h.g->throwingGrenade);
    }
}

// The weapon manager may put the grenades away in the middle of a throw (deactivating the object
// ends the throw in its wait); after the next draw the hand must charge and throw again.
TEST(GrenadeScript, AThrowCutShortByAPutAwayDoesNotBlockTheNextOne) {
    Hand h;
    h.drawn();
    h.g->thePower = 90;
    // Starts the throw directly with its power, without the button and the charge, so that the
    // put-away falls at a known time in the routine.
    h.g->startRoutine(h.g->ThrowGrenade(90));
    h.seconds(0.5);  // the grenade has left, the hand waits
    ASSERT_TRUE(h.g->throwingGrenade);
    // Deactivating ends the routine before it can clear throwingGrenade, so the flag is still set
    // at this point. Deselect and the new draw together have to clear it; otherwise the hand would
    // count as throwing for good.
    h.weapon->setActive(false);
    h.frames(1);
    h.weapon->setActive(true);
    h.g->Deselect();
    h.drawn();
    EXPECT_FALSE(h.g->throwingGrenade);
    h.g->startRoutine(h.g->ThrowGrenade(90));
    // Past the 0.2 s release of the second throw. The first grenade is still in the world, as this
    // template has no script to remove it, so two are found and one of three is left.
    h.seconds(0.3);
    EXPECT_EQ(h.thrown().size(), 2u);
    EXPECT_EQ(h.g->grenadeCount, 1);
}

// The numbers follow from 0.02 s frames: the bar rises by 80 * 0.02 = 1.6 a frame and falls by
// 3.2.
TEST(GrenadeScript, HoldingChargesTheBarWhichFallsBackTwiceAsFastAndBlocksANewCharge) {
    Hand h;
    h.drawn();
    h.buttonDown("Fire");
    h.frames(1);
    EXPECT_TRUE(h.g->increasing);
    EXPECT_TRUE(h.anim->isPlaying("GrenadePull"));
    // Clamping holds the last pose of the 0.5 s pull for as long as the button stays down; a clip
    // that simply ended would drop the hand out of it.
    EXPECT_EQ(h.anim->state("GrenadePull")->wrapMode, WrapMode::ClampForever);
    // These 24 frames and the one above give 25 * 1.6 = 40, which stays below the throwing
    // threshold.
    h.seconds(0.48);  // 25 frames at 80 a second
    EXPECT_NEAR(h.g->thePower, 40.0f, 1e-3f);
    h.buttonUp("Fire");
    h.frames(1);  // 40 is not above half: no throw, and the bar falls
    EXPECT_FALSE(h.g->throwingGrenade);
    // One frame of falling: 40 - 3.2 = 36.8.
    EXPECT_NEAR(h.g->thePower, 36.8f, 1e-3f);
    h.buttonDown("Fire");  // still at 5 or more: no new charge
    h.frames(1);
    EXPECT_FALSE(h.g->increasing);
    h.buttonUp("Fire");
    // From 36.8 the bar crosses zero in its twelfth further frame, at 36.8 - 38.4 = -1.6. Sixteen
    // frames have passed by the check, so it has gone below zero and been set back to exactly 0.
    h.seconds(0.3);
    EXPECT_EQ(h.g->thePower, 0.0f) << "a bar that fell below zero is put back";
    h.seconds(2);
    EXPECT_GT(h.g->thePower, -0.0001f);
}

// The first pass lacks the spawn point, the second the grenade template. A throw is still
// attempted in both, so the message must appear exactly once, no grenade may be used up and the
// throwing flag must not stay set.
TEST(GrenadeScript, WithoutASpawnPointOrGrenadeNothingIsThrownOrSpent) {
    for (int missing = 0; missing < 2; ++missing) {
        Hand h;
        LogCapture log;
        if (missing == 0) h.g->spawnPos = ObjectRef();
        else h.g->grenade = Ref<RigidBody>();
        h.drawn();
        h.g->powerIncreaseSpeed = 0;
        h.buttonDown("Fire");
        h.frames(1);
        h.g->thePower = 90;
        h.buttonUp("Fire");
        h.seconds(1.5);
        EXPECT_TRUE(h.thrown().empty());
        EXPECT_EQ(h.g->grenadeCount, 3);
        EXPECT_FALSE(h.g->throwingGrenade);
        EXPECT_EQ(log.count("nothing is thrown"), 1u);
    }
}

TEST(GrenadeScript, WithNoGrenadeLeftADrawIsReadyAtOnceAndTheHandDoesNothing) {
    Hand h;
    h.g->grenadeCount = 0;
    h.frames(1);
    h.g->startRoutine(h.g->DrawWeapon());
    // No frame runs between starting the routine and this check, so it must set selected before
    // its first wait. Being selected is thus not enough to charge: the press below is refused
    // because the count is zero.
    EXPECT_TRUE(h.g->selected);
    h.buttonDown("Fire");
    h.frames(2);
    EXPECT_FALSE(h.g->increasing);
}

namespace {

// A grenade in flight over a floor, with things around it.
struct Flight : BlastYard {
    SceneObject* blast = nullptr;
    // The lengths differ so that the removal time tells which clip was chosen: 1.2 s against 2.0
    // s.
    AudioClip nearClip{"near", 1.2f}, farClip{"far", 2.0f};

    Flight() { blast = &explosionTemplate("ExplosionScript", "GrenadeBlast"); }
    // The returned reference dies with the grenade. Tests that wait for its removal hold an
    // ObjectRef to the object, which turns false then, and do not touch the reference afterwards.
    Grenade& grenade(Vec3 at, float radius = 4) {
        auto& o = world.createObject("Grenade");
        o.setPosition(at);
        o.addComponent<RigidBody>()->setMass(0.5f);
        o.addComponent<SphereCollider>()->setRadius(0.05f);
        o.addComponent<Renderer>();
        o.addComponent<AudioSource>()->playOnAwake = false;
        auto* g = o.addComponent<Grenade>();
        g->explosionRadius = radius;
        g->explosionEmitter = ObjectRef(*blast);
        g->nearSounds = {&nearClip};
        g->farSounds = {&farClip};
        auto& trail = world.createObject("Smoke", &o);
        g->smoke = ObjectRef(trail);
        return *g;
    }
};

}  // namespace

TEST(Grenade, GoesOffAtItsFirstContactAndIsGoneInThatStep) {
    Flight f;
    f.box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto& g = f.grenade({0, 1, 0});
    std::vector<std::string> heard;
    g.object().addComponent<GrenadeListener>()->heard = &heard;
    ObjectRef self(&g.object());
    f.physics.setGravity({0, -9.81f, 0});
    int frames = 0;
    // The fall from y = 1 to contact at 0.05 takes about 0.44 s, some 22 frames; the limit of 100
    // keeps a grenade that misses the floor from looping forever.
    while (self && frames < 100) {
        f.frames(1);
        ++frames;
    }
    ASSERT_FALSE(self) << "still flying";
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "Explode");
    int spawned = f.count("GrenadeBlast");
    EXPECT_EQ(spawned, 1);
    for (auto* o : f.named("GrenadeBlast")) {
        // The floor's top is at y = 0 and the grenade's radius is 0.05, so its centre is at about
        // 0.05 on contact. The blast stands there unrotated, whatever the grenade's own turn was.
        EXPECT_NEAR(o->position().y, 0.05f, 0.05f);
        EXPECT_EQ(o->rotation(), Quat(1, 0, 0, 0));
    }
}

TEST(Grenade, TheBlastTellsAndPushesWhatIsInTheRadius) {
    Flight f;
    f.physics.setGravity({0, 0, 0});
    auto& g = f.grenade({0, 0, 0});
    // A pane of glass with a body; a part without a body whose parent has one; a kinematic crate;
    // and a crate out of reach.
    auto& glass = f.crate("Glass", {2, 0, 0});
    // The tag is what earns the pane BreakAll on top of Destruct; the untagged wheel hears
    // Destruct alone.
    glass.setTag("glass");
    auto& glassEars = *glass.addComponent<GrenadeListener>();
    auto& cart = f.world.createObject("Cart");
    cart.setPosition({0, 0, 2.5f});
    cart.addComponent<RigidBody>()->setMass(10);
    auto& wheel = f.box("Wheel", {0, 0, 2.5f}, {0.5f, 0.5f, 0.5f}, &cart);
    auto& wheelEars = *wheel.addComponent<GrenadeListener>();
    auto& lift = f.crate("Lift", {-2, 0, 0});
    // A kinematic body does not respond to forces, so it has to be switched to dynamic before the
    // push can move it. The crate stands at -x, hence the negative velocity expected below.
    lift.getComponent<RigidBody>()->setKinematic(true);
    auto& far = f.crate("Far", {9, 0, 0});
    f.frames(1);
    g.Detonate();
    EXPECT_TRUE(g.exploded);
    EXPECT_FALSE(g.getComponent<Renderer>()->enabled());
    f.frames(2);
    EXPECT_EQ(glassEars.own, (std::vector<std::string>{"Destruct", "BreakAll"}));
    EXPECT_EQ(wheelEars.own, (std::vector<std::string>{"Destruct"}));
    EXPECT_GT(glass.getComponent<RigidBody>()->velocity().x, 1.0f);
    EXPECT_GT(cart.getComponent<RigidBody>()->velocity().z, 1.0f) << "the parent's body moves";
    EXPECT_FALSE(lift.getComponent<RigidBody>()->isKinematic());
    EXPECT_LT(lift.getComponent<RigidBody>()->velocity().x, -1.0f);
    EXPECT_EQ(far.getComponent<RigidBody>()->velocity(), Vec3(0.0f));
    // The smoke trail goes at once, although the grenade object itself is only hidden and still
    // there for the second Detonate below.
    EXPECT_EQ(f.count("Smoke"), 0);
    EXPECT_EQ(f.count("GrenadeBlast"), 1);
    g.Detonate();  // once only
    f.frames(1);
    EXPECT_EQ(f.count("GrenadeBlast"), 1);
}

TEST(Grenade, PastItsZLimitItGoesOffAndStaysHiddenUntilItFallsBelowMinY) {
    Flight f;
    f.physics.setGravity({0, 0, 0});
    auto& g = f.grenade({0, 0, 40}, 1);  // beyond the farthest limit of 36
    g.power = 0;                         // its own blast would throw it up
    ObjectRef self(&g.object());
    f.frames(1);
    EXPECT_TRUE(g.exploded);
    EXPECT_FALSE(g.getComponent<Renderer>()->enabled());
    f.seconds(2);
    EXPECT_TRUE(self) << "no timer: it stays";
    // Moved by hand, as nothing pulls it down without gravity. Falling below the limit is what
    // removes a grenade that went off without a sound timer.
    g.object().setPosition({0, -11, 40});
    f.frames(1);
    EXPECT_FALSE(self);
}

TEST(Grenade, PlaySoundPicksNearOrFarAndRemovesTheGrenadeASecondAfterTheClip) {
    for (float distance : {10.0f, 25.0f}) {
        SCOPED_TRACE(distance);
        Flight f;
        auto& g = f.grenade({0, 0, 0}, 1);
        ObjectRef self(&g.object());
        f.frames(1);
        g.Detonate();
        // Detonate alone leaves the grenade hidden without a timer; this call chooses the clip and
        // starts the countdown. A distance of exactly 25 already counts as far, so the waits are
        // 2.2 s for 10 and 3.0 s for 25.
        g.PlaySound(distance);
        const float expected = (distance >= 25 ? f.farClip.length : f.nearClip.length) + 1.0f;
        EXPECT_FLOAT_EQ(g.timer, expected);
        // Checked 0.1 s before and 0.1 s after the expected removal, so both a timer that is too
        // short and one that is too long fail.
        f.seconds(expected - 0.1);
        EXPECT_TRUE(self);
        f.seconds(0.2);
        EXPECT_FALSE(self);
    }
}

TEST(RotateGrenade, SpinsAboutItsOwnXAxisAndGivesWayToItsExplosionOnTheSurface) {
    BlastYard y;
    y.physics.setGravity({0, 0, 0});
    y.box("Wall", {0, 0, 5.5f}, {10, 10, 1});  // its face at z = 5, facing -z
    auto& prefab = y.explosionTemplate("explosion-advanced", "Flash");
    auto& o = y.world.createObject("Spinner");
    o.addComponent<RigidBody>()->setMass(0.2f);
    o.addComponent<SphereCollider>()->setRadius(0.1f);
    auto* r = o.addComponent<RotateGrenade>();
    r->explosionPrefab = ObjectRef(prefab);
    ObjectRef self(&o);
    y.frames(1);
    EXPECT_NEAR(o.localEulerAngles().x, 2.0f, 1e-3f);  // 100 degrees a second, one 0.02 s frame
    o.getComponent<RigidBody>()->setVelocity({0, 0, 10});
    // At 10 units a second the wall is reached in about half a second. One step covers 0.2 units,
    // which is the tolerance on the position below.
    y.seconds(1);
    ASSERT_FALSE(self);
    ASSERT_EQ(y.count("Flash"), 1);
    for (auto* f : y.named("Flash")) {
        EXPECT_NEAR(f->position().z, 5.0f, 0.2f);  // found within one step's travel of the face
        const Vec3 up = f->up();
        // An unrotated explosion would have its up axis along +y and a z of 0 here, so -1 shows
        // that it was turned to the surface.
        EXPECT_NEAR(up.z, -1.0f, 1e-3f) << "its up axis along the wall's normal";
    }
}
