/*
 * Checks the helicopter's flight control, its health and the sparks of its rotor in small worlds
 * built in code. HeliRig wires a controller and a health to a body, rotor models, sounds and
 * templates, and runs one step before a test takes over. The tests then write fields such as the
 * rotor speed directly, set input axes, run a known number of frames and compare with figures
 * worked out from the frame time. A collective of 0.1 serves in many of them to hold the rotor
 * speed still. The health tests follow damage through burning to the explosion and the wreck.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/HelicopterController.h"
#include "game/vehicles/HelicopterHealth.h"
#include "game/vehicles/RotorHit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rm;

namespace {

// A 500 kg helicopter resting on the ground (or hanging in the air without gravity), with its
// rotor models, pictures, sounds, health, an explosion template and a wreck template.
struct HeliRig {
    World world;
    SceneObject* heli = nullptr;
    HelicopterController* ctl = nullptr;
    HelicopterHealth* health = nullptr;
    RigidBody* body = nullptr;
    SceneObject *mainRotor = nullptr, *tailRotor = nullptr, *disc1 = nullptr, *disc2 = nullptr, *blades = nullptr;
    AudioSource *noFuel = nullptr, *fire = nullptr;

    // In the air there is neither ground nor gravity, so movement comes from the forces under
    // test.
    explicit HeliRig(bool inAir = false) {
        if (!inAir) {
            auto& g = world.createObject("Ground");
            g.setPosition({0, -0.5f, 0});
            g.addComponent<BoxCollider>()->setSize({100, 1, 100});
        }
        // Both templates are registered before the helicopter is built, because the health takes
        // its references to them from findTemplate() further down.
        auto& boom = world.createTemplateObject("Boom");
        world.registerTemplate("Boom", boom);
        auto& wreck = world.createTemplateObject("Wreck");
        wreck.addComponent<BoxCollider>();
        wreck.addComponent<RigidBody>();
        world.registerTemplate("Wreck", wreck);

        world.beginAwakeBatch();
        heli = &world.createObject("Helicopter");
        // The ground's top is at y = 0 and the box is 1 high, so a centre at 0.52 leaves a gap of
        // 0.02 and the body starts without overlapping the ground.
        heli->setPosition({0, inAir ? 50.0f : 0.52f, 0});
        heli->addComponent<BoxCollider>()->setSize({2, 1, 6});
        body = heli->addComponent<RigidBody>();
        body->setMass(500);
        if (inAir) body->setUseGravity(false);
        heli->addComponent<AudioSource>();
        auto child = [&](const char* name, bool withRenderer) {
            auto& o = world.createObject(name, heli);
            if (withRenderer) o.addComponent<Renderer>();
            return &o;
        };
        mainRotor = child("MainRotor", false);
        tailRotor = child("TailRotor", false);
        disc1 = child("Disc1", true);
        disc2 = child("Disc2", true);
        blades = child("Blades", true);
        noFuel = child("NoFuel", false)->addComponent<AudioSource>();
        // Off at the start, so a test that finds it enabled knows that the controller switched it
        // on.
        noFuel->setEnabled(false);
        ctl = heli->addComponent<HelicopterController>();
        ctl->main_Rotor_GameObject = mainRotor->ref();
        ctl->tail_Rotor_GameObject = tailRotor->ref();
        ctl->rotatorTextureGO1 = disc1->ref();
        ctl->rotatorTextureGO2 = disc2->ref();
        ctl->bladesTextureGO = blades->ref();
        ctl->noFuelSoundGO = child("NoFuelHolder", false)->ref();
        ctl->noFuelSoundGO = noFuel->object().ref();
        ctl->controlsEnabled = true;
        // The health sits on a child, so the tests that look for "Helicopter" afterwards also
        // check that the explosion removes the parent and not just this object.
        auto* hp = child("Health", false);
        health = hp->addComponent<HelicopterHealth>();
        health->controllScript = Ref<HelicopterController>(ctl);
        auto& smoke = world.createObject("Fire", hp);
        fire = smoke.addComponent<AudioSource>();
        fire->setEnabled(false);
        health->particle = smoke.ref();
        health->explosion = world.findTemplate("Boom")->ref();
        health->deadReplacement = world.findTemplate("Wreck")->ref();
        world.endAwakeBatch();
        // The first step runs before a test changes anything, so the frames a test counts begin
        // after start-up.
        world.step();
    }
    float dt() const { return world.time().frameTime; }
    void axis(const char* name, float v) { world.input().setAxis(name, v); }
    void frames(int n) { world.run(static_cast<std::uint64_t>(n)); }
    // Matches the start of the name, so copies whose names carry a suffix count too. Expecting
    // exactly one "Boom" relies on allObjects() leaving out the template of that name.
    int countNamed(const std::string& prefix) const {
        int n = 0;
        for (auto* o : world.allObjects())
            if (o->name().rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

}  // namespace

TEST(HelicopterController, CollectiveUpRaisesTheRotorByAThousandthAFrameUpToFull) {
    HeliRig rig;
    rig.ctl->rotor_Velocity = 0;
    rig.axis("HeliVertical2", 1);
    rig.frames(1);
    EXPECT_NEAR(rig.ctl->rotor_Velocity, 0.001f, 1e-6f);
    rig.frames(99);
    EXPECT_NEAR(rig.ctl->rotor_Velocity, 0.1f, 1e-4f);  // whatever the frame rate: per frame
    // 1100 frames at 0.001 each would make 1.1, so the exact 1.0 shows the cap.
    rig.frames(1000);
    EXPECT_EQ(rig.ctl->rotor_Velocity, 1.0f);
}

TEST(HelicopterController, CollectiveCentredDriftsToCruiseNearlyCentredHoldsDownEasesToHover) {
    HeliRig rig(true);
    rig.ctl->rotor_Velocity = 0.5f;
    // A small deflection that is not zero: the rotor speed must not change at all, unlike with the
    // stick centred.
    rig.axis("HeliVertical2", 0.1f);
    rig.frames(30);
    EXPECT_EQ(rig.ctl->rotor_Velocity, 0.5f);

    rig.axis("HeliVertical2", 0);
    rig.frames(1);
    float r = rig.ctl->rotor_Velocity;
    // The cruise target may lie anywhere from 0.796 to 0.797, so the first frame is checked
    // against a range. At 60 frames a second the speed gains about 0.296 / 360 = 0.0008.
    EXPECT_GT(r, 0.5f + (0.796f - 0.5f) * rig.dt() / 6 - 1e-5f);
    EXPECT_LT(r, 0.5f + (0.797f - 0.5f) * rig.dt() / 6 + 1e-5f);
    // A minute is ten times the 6 s of the easing, which leaves next to nothing of the initial gap
    // of 0.3.
    rig.frames(60 * 60);
    EXPECT_NEAR(rig.ctl->rotor_Velocity, 0.7965f, 0.002f);

    // 4905 / 22241.107 is about 0.2205, well below cruise, so easing down to it is clearly
    // visible.
    const float hover = 500 * 9.81f / 22241.107f;
    rig.axis("HeliVertical2", -1);
    float before = rig.ctl->rotor_Velocity;
    rig.frames(1);
    // The gap closes over 3 s here, twice as fast as the drift to cruise.
    EXPECT_NEAR(rig.ctl->rotor_Velocity, before + (hover - before) * rig.dt() / 3, 1e-5f);
    rig.frames(60 * 40);
    EXPECT_NEAR(rig.ctl->rotor_Velocity, hover, 0.002f);
}

TEST(HelicopterController, FuelBurnsAtAThirdOfTheRotorSpeedAboveOneFifth) {
    HeliRig rig(true);
    rig.axis("HeliVertical2", 0.1f);  // holds the rotor where it is
    rig.ctl->rotor_Velocity = 1;
    rig.frames(60);
    EXPECT_NEAR(rig.ctl->fuel, 100 - 1.0f / 3, 1e-3f);  // 300 s of flight at full rotor
    // The limit itself burns nothing: at exactly 0.2 the fuel must stay where the first second
    // left it.
    rig.ctl->rotor_Velocity = 0.2f;
    rig.frames(60);
    EXPECT_NEAR(rig.ctl->fuel, 100 - 1.0f / 3, 1e-3f);
}

TEST(HelicopterController, RunningDrySpoolsDownAndPlaysTheNoFuelSoundUntilItRests) {
    HeliRig rig;
    // Not quite empty, yet already low enough to count as dry: the rotor slows on the first frame
    // although the stick asks for full power.
    rig.ctl->fuel = 0.25f;
    rig.ctl->rotor_Velocity = 0.5f;
    rig.axis("HeliVertical2", 1);
    rig.frames(1);
    EXPECT_NEAR(rig.ctl->rotor_Velocity, 0.5f * (1 - rig.dt() / 15), 1e-6f);
    EXPECT_TRUE(rig.noFuel->enabled());
    // Losing 1/15 of its speed a second, the rotor falls from 0.5 to 0.2 in about 14 s, burning
    // far more than the 0.25 left. After 60 s it is near 0.5 * e^-4 = 0.009, under the limit of
    // 0.1.
    rig.frames(60 * 60);
    EXPECT_EQ(rig.ctl->fuel, 0.0f);
    EXPECT_TRUE(rig.ctl->grounded);
    EXPECT_LT(rig.ctl->rotor_Velocity, 0.1f);
    EXPECT_FALSE(rig.noFuel->enabled());  // at rest on the ground with the rotor stopped
}

TEST(HelicopterController, SelfLevelsOnlyWithinEightyDegrees) {
    // One tilt on each side of the 80 degree limit. The controls are off, so any righting comes
    // from the self-levelling and not from the pilot.
    for (float tilt : {30.0f, 85.0f}) {
        HeliRig rig(true);
        rig.ctl->controlsEnabled = false;
        rig.ctl->rotor_Velocity = 0.5f;
        rig.heli->setRotation(math::euler(0, 40, tilt));
        rig.frames(1);
        // The angle between the world's up and the helicopter's up is the tilt that remains,
        // whatever the heading. Below the limit, one frame must take off more than half a degree.
        float left = math::angle(math::up(), rig.heli->up());
        if (tilt < 80) EXPECT_LT(left, tilt - 0.5f) << tilt;
        else EXPECT_NEAR(left, tilt, 0.01f) << tilt;
        EXPECT_NEAR(rig.heli->eulerAngles().y, 40, 0.5f) << "keeps its heading";
    }
}

TEST(HelicopterController, BladePicturesFollowTheRotorSpeed) {
    // The alpha is 1.2 minus the rotor speed, so it exceeds 1 for a resting rotor: 1.2 - 0.21 =
    // 0.99. The discs appear only above 0.2, hence the neighbouring cases 0.2 and 0.21.
    struct Case {
        float rotor, alpha;
        bool discs;
    } cases[] = {{0, 1.2f, false}, {0.2f, 1.0f, false}, {0.21f, 0.99f, true}, {1, 0.2f, true}};
    for (auto c : cases) {
        HeliRig rig(true);
        EXPECT_FALSE(rig.disc1->getComponent<Renderer>()->enabled());  // off from the start
        rig.axis("HeliVertical2", 0.1f);
        rig.ctl->rotor_Velocity = c.rotor;
        rig.frames(1);
        EXPECT_NEAR(rig.blades->getComponent<Renderer>()->material.color.a, c.alpha, 1e-5f) << c.rotor;
        EXPECT_EQ(rig.disc1->getComponent<Renderer>()->enabled(), c.discs) << c.rotor;
        EXPECT_EQ(rig.disc2->getComponent<Renderer>()->enabled(), c.discs) << c.rotor;
        // Exact equality also proves that the frame left the rotor speed untouched before the
        // pitch was taken from it.
        EXPECT_EQ(rig.heli->getComponent<AudioSource>()->pitch, c.rotor);
    }
}

TEST(HelicopterController, RotorModelsTurnAndTheirAnglesAccumulate) {
    HeliRig rig(true);
    rig.axis("HeliVertical2", 0.1f);
    rig.ctl->rotor_Velocity = 1;
    rig.frames(1);
    // At 60 frames a second this is 120 degrees for the main rotor and about 36.7 for the tail
    // rotor.
    EXPECT_NEAR(rig.ctl->rotor_Rotation, 7200 * rig.dt(), 1e-3f);
    EXPECT_NEAR(rig.ctl->tail_Rotor_Rotation, 2200 * rig.dt(), 1e-3f);
    rig.frames(1);
    // The models show the angle of the frame before, the main one at half of it.
    EXPECT_NEAR(math::angle(rig.mainRotor->rotation(), rig.heli->rotation() * math::euler(0, 60, 0)), 0, 0.1f);
    // The angles are the turns so far, never folded back: ten seconds at full speed are 72000
    // degrees of the main rotor and 22000 of the tail rotor.
    rig.frames(598);
    EXPECT_NEAR(rig.ctl->rotor_Rotation, 72000, 1);
    EXPECT_NEAR(rig.ctl->tail_Rotor_Rotation, 22000, 1);
}

TEST(HelicopterController, LiftClimbsAndYawFollowsThePilotWithZeroForcesGivingNothing) {
    HeliRig rig;
    rig.ctl->rotor_Velocity = 1;
    rig.ctl->tail_Rotor_Velocity = 22241.107f / 15000;  // what the frame sets for the next steps
    rig.axis("HeliVertical2", 0.1f);
    // The surplus of about 2500 N on 500 kg gives 5 m/s², so one second lifts it some 2.5 m from
    // its start at 0.52.
    rig.frames(60);
    EXPECT_GT(rig.heli->position().y, 2.0f);  // 7400 N of lift on 4900 N of weight
    EXPECT_NEAR(rig.body->angularVelocity().y, 0, 1.0f);  // main and tail rotor balance
    rig.axis("HeliHorizontal1", 1);
    rig.frames(30);
    // The size alone is compared, so the test does not fix which way a positive axis turns.
    EXPECT_GT(std::abs(rig.body->angularVelocity().y), 10.0f);

    HeliRig none(true);
    // With both maximum forces at zero, a division by either would give an infinity or NaN, which
    // would spread into the rotor speeds and the body.
    none.ctl->max_Rotor_Force = 0;
    none.ctl->max_tail_Rotor_Force = 0;
    none.axis("HeliVertical2", -1);
    none.ctl->rotor_Velocity = 0.5f;
    none.frames(30);
    EXPECT_TRUE(std::isfinite(none.ctl->rotor_Velocity));
    EXPECT_EQ(none.ctl->tail_Rotor_Velocity, 0.0f);
    EXPECT_LT(none.ctl->rotor_Velocity, 0.5f);  // eases towards a hover speed of 0
    EXPECT_EQ(math::length(none.body->velocity()), 0.0f);
}

TEST(HelicopterController, GroundTestUsesTheDefaultRaycastLayers) {
    HeliRig rig;
    rig.frames(10);
    EXPECT_TRUE(rig.ctl->grounded);
    // The ground's collider stays in place and only its layer changes, so losing `grounded` can be
    // put down to the layers the ray tests.
    rig.world.find("Ground")->setLayer(PhysicsWorld::kIgnoreRaycastLayer);
    rig.frames(10);
    EXPECT_FALSE(rig.ctl->grounded);
}

TEST(HelicopterController, FuelDisplayWhileFlown) {
    HeliRig rig(true);
    rig.ctl->fuel = 12.3456f;
    rig.axis("HeliVertical2", 0.1f);
    rig.frames(1);
    std::vector<std::string> texts;
    for (const auto& item : rig.world.system<Gui>().drawList()) texts.push_back(item.text);
    // The vectors compare the order of drawing as well as the texts, and the fuel is rounded to
    // two decimals.
    EXPECT_EQ(texts, (std::vector<std::string>{" Fuel: ", "12.35", " Helicopter Health: ", "100"}));
    rig.ctl->controlsEnabled = false;
    rig.frames(1);
    EXPECT_TRUE(rig.world.system<Gui>().drawList().empty());
}

TEST(HelicopterHealth, HalfHealthBurnsAndCutsTheControlsThenItExplodesOnce) {
    HeliRig rig;
    rig.health->detonationDelay = 0.5f;
    rig.health->ApplyDamage(60);
    EXPECT_EQ(rig.health->hitPoints, 40.0f);
    // ApplyDamage() only lowers the points; the frame that follows notices the low health, starts
    // the fire and marks the controller.
    EXPECT_FALSE(rig.ctl->damaged);
    rig.frames(1);
    EXPECT_TRUE(rig.ctl->damaged);
    EXPECT_TRUE(rig.fire->enabled());
    EXPECT_NEAR(rig.health->hitPoints, 40 - 20 * rig.dt(), 1e-4f);
    rig.frames(1);
    EXPECT_FALSE(rig.ctl->controlsEnabled);  // the controller sees the damage by the next frame
    // Burning 20 points a second, 40 points last 120 frames, and these bring the count to 119. The
    // next 40 frames cover the last one and the 30 frames of the delay.
    rig.frames(117);  // two seconds of burning: at zero
    EXPECT_TRUE(rig.world.find("Helicopter"));
    rig.frames(40);   // and the delay
    EXPECT_FALSE(rig.world.find("Helicopter"));
    EXPECT_EQ(rig.countNamed("Boom"), 1);
    EXPECT_EQ(rig.countNamed("Wreck"), 1);
}

TEST(HelicopterHealth, DetonateActsOnceAndDamageAtZeroIsIgnored) {
    HeliRig rig;
    rig.health->ApplyDamage(150);
    rig.health->ApplyDamage(10);
    // 100 - 150 = -50: the points are not clamped at zero, and the second hit changes nothing once
    // they are used up.
    EXPECT_EQ(rig.health->hitPoints, -50.0f);
    // Two direct calls come on top of fatal damage, so three causes compete within one frame and
    // must still leave one explosion and one wreck.
    rig.health->Detonate();
    rig.health->Detonate();
    rig.frames(3);
    EXPECT_EQ(rig.countNamed("Boom"), 1);
    EXPECT_EQ(rig.countNamed("Wreck"), 1);
    EXPECT_FALSE(rig.world.find("Helicopter"));

    // A health without a helicopter above it takes its own object with it.
    World world;
    auto& lone = world.createObject("Lone");
    auto* hp = lone.addComponent<HelicopterHealth>();
    world.step();
    hp->ApplyDamage(200);
    world.run(2);
    EXPECT_FALSE(world.find("Lone"));
}

TEST(RotorHit, SparksWhereTheRotorTouches) {
    World world;
    auto& sparks = world.createTemplateObject("Sparks");
    world.registerTemplate("Sparks", sparks);
    auto& ground = world.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>()->setSize({20, 1, 20});
    auto& rotor = world.createObject("Rotor");
    rotor.setPosition({0, 1, 0});
    rotor.addComponent<SphereCollider>()->setRadius(0.5f);
    rotor.addComponent<RigidBody>();
    rotor.addComponent<RotorHit>()->hitPrefab = sparks.ref();
    auto& vol = world.createObject("Volume");
    // The volume spans y from 0.2 to 0.4 and the sphere's lowest point starts at 0.5, so the
    // falling rotor enters it before it reaches the ground at 0.
    vol.setPosition({0, 0.3f, 0});
    auto* trig = vol.addComponent<BoxCollider>();
    trig->setSize({4, 0.2f, 4});
    // A trigger does not stop the rotor, so the same fall gives one trigger contact and one real
    // collision.
    trig->setTrigger(true);
    world.run(60);
    std::vector<SceneObject*> found;
    for (auto* o : world.allObjects())
        if (o->name().rfind("Sparks", 0) == 0) found.push_back(o);
    ASSERT_EQ(found.size(), 2u);  // one passing the volume, one landing on the ground
    // The landing's sparks sit on the ground, facing up along the contact's normal.
    SceneObject* landing = found[0]->position().y < found[1]->position().y ? found[0] : found[1];
    EXPECT_NEAR(landing->position().y, 0.0f, 0.05f);
    // The sparks' forward axis, not their up axis, is turned along the normal, so on flat ground
    // it points straight up.
    EXPECT_NEAR(math::angle(landing->forward(), math::up()), 0, 1.0f);
}
