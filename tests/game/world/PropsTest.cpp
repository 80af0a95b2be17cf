// Props and effects: the flashlight and its button's notification, a breakable prop shot apart, a
// fading light, a fast object's hurt, the read-out, the timed removals and the picture overlay.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/TextMesh.h"
#include "engine/gui/Texture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/services/NotificationHub.h"
#include "engine/content/SceneLoader.h"
#include "game/world/Billboard.h"
#include "game/world/HeadLookRecords.h"
#include "game/world/DestroyAfter.h"
#include "game/world/Detach.h"
#include "game/world/DetachChildrenAndDestroy.h"
#include "game/world/Distance.h"
#include "game/world/DropSound.h"
#include "game/world/FadeLight.h"
#include "game/world/FlashLight.h"
#include "game/world/GameObjectSpeed.h"
#include "game/world/RandomSound.h"
#include "game/world/ShowTexture.h"
#include "game/world/SkitEmiter.h"
#include "game/vehicles/SoundController.h"
#include "game/world/TimedObjectDestructor.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// Counts exact name matches, each comparison adding 0 or 1. The tests use it to tell no copy, one
// copy and a second unwanted copy apart, which a plain lookup by name could not do.
int named(World& w, const std::string& name) {
    int n = 0;
    for (auto* o : w.allObjects()) n += o->name() == name;
    return n;
}

// Takes damage the way an enemy does.
class Target : public Component {
    RM_COMPONENT_CLASS(Target)
public:
    // One entry for each message, in order of arrival, so a test can check both how often the
    // damage came and how much it was.
    std::vector<float> hits;
    void ApplyDamage(float d) { hits.push_back(d); }
};

}  // namespace

// Messages are sent by name, so the method is bound here under the same string, "ApplyDamage",
// that the scripts and tests send.
RM_DESCRIBE(Target, "TestPropTarget") { c.method<&Target::ApplyDamage>("ApplyDamage"); }

// No frame runs between the posts, so each one must act on the light's state at once. The light
// starts on and the four posts take it through off, on, off, on.
TEST(FlashLight, TheButtonsNotificationSwitchesItAndTwoInAFrameLeaveItAsItWas) {
    World world;
    auto& torch = world.createObject("Torch");
    auto* light = torch.addComponent<Light>();
    light->lightType = LightType::Spot;
    auto* f = torch.addComponent<FlashLight>();
    f->linkedLight = Ref<Light>(light);
    // One frame runs first, so the flashlight has started up before anything is posted to it.
    world.step();
    auto& hub = NotificationHub::DefaultCenter(world);
    hub.PostNotification(nullptr, "Lights");
    EXPECT_FALSE(light->enabled());
    // This pair switches the light on and off again with no check in between. Only the net result
    // counts: still off, as after the first post.
    hub.PostNotification(nullptr, "Lights");
    hub.PostNotification(nullptr, "Lights");
    EXPECT_FALSE(light->enabled());
    hub.PostNotification(nullptr, "Lights");
    EXPECT_TRUE(light->enabled());
}

// Damage adds up across messages: 99 leaves the prop whole with its three children, and 1 more
// makes 100 and breaks it. The break then switches off the prop's scripts, frees the children,
// raises the wheel and gives it physics, and spawns the blast.
TEST(Detach, SurvivesNinetyNineBreaksAtTheNextHitAndStaysBroken) {
    World world;
    auto& boom = world.createTemplateObject("Boom");
    (void)boom;
    auto& prop = world.createObject("Car");
    auto* d = prop.addComponent<Detach>();
    // This Billboard has nothing to do with breaking. It stands for any other script on the prop,
    // which must be switched off together with Detach itself.
    auto* ownScript = prop.addComponent<Billboard>();
    auto& shell = world.createObject("Shell", &prop);
    // The prop stands at the origin, so this local offset is also the shell's world position.
    // After the break z must still read 2, which shows that unparenting kept the world position.
    shell.setLocalPosition({0, 0, 2});
    auto& wheel = world.createObject("Wheel", &prop);
    wheel.setLocalPosition({1, 0, 0});
    auto& trigger = world.createObject("Trigger", &prop);
    d->unparentWheels = {ObjectRef(wheel)};
    d->explosion = ObjectRef(boom);
    d->body = ObjectRef(shell);
    d->trigger = ObjectRef(trigger);
    world.step();

    prop.sendMessage("ApplyDamage", 99.0f, SendOptions::RequireReceiver);
    // The three are the shell, the wheel and the trigger, all still attached one point short of
    // the break.
    EXPECT_EQ(prop.childCount(), 3u);
    prop.sendMessage("ApplyDamage", 1.0f, SendOptions::RequireReceiver);
    EXPECT_FALSE(d->enabled());
    EXPECT_FALSE(ownScript->enabled());
    EXPECT_FALSE(trigger.activeSelf());
    EXPECT_EQ(prop.childCount(), 0u);            // every child left where it stood
    EXPECT_EQ(wheel.parent(), nullptr);
    EXPECT_NEAR(wheel.position().y, 1.0f, 1e-5f);  // raised a metre
    // The wheel was created with neither component, so both must have been added by the break. The
    // test stops here if one is missing, because the lines below use the pointers.
    ASSERT_NE(wheel.getComponent<RigidBody>(), nullptr);
    ASSERT_NE(wheel.getComponent<MeshCollider>(), nullptr);
    EXPECT_TRUE(wheel.getComponent<MeshCollider>()->convex());
    EXPECT_NEAR(shell.position().z, 2.0f, 1e-5f);
    EXPECT_EQ(named(world, "Boom"), 1);
    world.runSeconds(1);  // the freed wheel falls as a body of its own
    // The wheel starts from 1 m and this world has no floor, so one second of falling takes it
    // well below 0.5. A wheel that hung in the air would still read 1.
    EXPECT_LT(wheel.position().y, 0.5f);
    // Far more than the threshold, yet the count of blasts must stay at 1: a broken prop does not
    // break twice.
    prop.sendMessage("ApplyDamage", 500.0f, SendOptions::RequireReceiver);
    EXPECT_EQ(named(world, "Boom"), 1);
}

TEST(FadeLight, HoldsThroughItsDelayThenFadesToDark) {
    World world{WorldOptions{.seed = 1, .frameTime = 0.05f}};
    auto& lamp = world.createObject("Muzzle light");
    auto* light = lamp.addComponent<Light>();
    light->intensity = 4;
    auto* f = lamp.addComponent<FadeLight>();
    f->fadeTime = -2;  // its size is what counts
    f->delay = 1;
    world.step();
    EXPECT_FLOAT_EQ(f->fadeSpeed, 2.0f);
    world.runSeconds(0.9);
    EXPECT_FLOAT_EQ(light->intensity, 4.0f);
    // About 2.05 s have now passed, 1.05 s of them fading: 4 - 2 x 1.05 = 1.9, which is within a
    // frame of 2.
    world.runSeconds(1.1);
    EXPECT_NEAR(light->intensity, 2.0f, 0.11f);
    // The fade is due to end at 3 s and this runs to about 3.15 s. The last frame may carry the
    // intensity slightly below zero, but it must not go on falling after that.
    world.runSeconds(1.1);
    EXPECT_LE(light->intensity, 0.0f);
    EXPECT_GT(light->intensity, -0.11f);

    // With no Light to fade, the component goes within one frame. Only the component is removed;
    // the object stays and can still be asked for it.
    auto& bare = world.createObject("No light");
    bare.addComponent<FadeLight>();
    world.step();
    EXPECT_EQ(bare.getComponent<FadeLight>(), nullptr);  // removed itself
}

// Each case moves a trigger volume through a tagged box in equal steps. Both the tag and the
// distance covered in a step decide whether it hurts, and a hit must come once, on entry, even
// though the two overlap for several frames.
TEST(GameObjectSpeed, HurtsAnEnemyOrMetalItEntersFasterThanPointTwoMetresAStep) {
    struct Case {
        float perStep;
        const char* tag;
        std::vector<float> hits;
    } cases[] = {{0.25f, "Enemy", {750}}, {0.25f, "Metal", {750}}, {0.15f, "Enemy", {}}, {0.25f, "Wood", {}},
                  // 0.2 m a step is not faster than 0.2, whatever the last bits of the positions' floats say.
                  {0.2f, "Enemy", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        World world{WorldOptions{.seed = 1, .frameTime = 0.02f}};
        auto& log = world.createObject("Log");
        log.setPosition({0, 0, 50});  // far from the origin: its first step must not count from there
        auto* body = log.addComponent<RigidBody>();
        // Kinematic, so that gravity adds nothing and the distance per step is exactly what the
        // loop below sets.
        body->setKinematic(true);
        log.addComponent<BoxCollider>()->setTrigger(true);
        auto* speed = log.addComponent<GameObjectSpeed>();
        auto& enemy = world.createObject("Enemy");
        enemy.setTag(c.tag);
        // The enemy sits where the two boxes meet after about 20 of the 30 steps. The 0.6 is half
        // the enemy's box, 0.1, plus 0.5 for the log's own box, left at its default size. At 0.25
        // m a step that puts it at 50 + 0.6 + 5 = 55.6.
        enemy.setPosition({0, 0, 50 + 0.6f + 20 * c.perStep});
        enemy.addComponent<BoxCollider>()->setSize({0.2f, 0.2f, 0.2f});
        auto* t = enemy.addComponent<Target>();
        world.step();
        EXPECT_LT(speed->speed, 1e-6f);
        for (int i = 0; i < 30; ++i) {
            log.setPosition(log.position() + Vec3(0, 0, c.perStep));
            world.step();
        }
        // The sizes must agree before the values are compared, because the loop below indexes both
        // lists by the expected count.
        ASSERT_EQ(t->hits.size(), c.hits.size());
        for (std::size_t i = 0; i < c.hits.size(); ++i) EXPECT_NEAR(t->hits[i], c.hits[i], 0.5f);
    }
}

// Three objects with different lifetimes share one clock, which the runs below take to 0.95, 1.15,
// 9.95, 10.15, 14.95 and 15.15 s. Each expected removal at 1, 10 and 15 s thus has a check just
// before it or just after it, off the 0.1 s frame boundaries.
TEST(Props, TimedRemovalsGoWhenTheySay) {
    World world{WorldOptions{.seed = 1, .frameTime = 0.1f}};
    AudioClip bang("bang", 0.5f);
    auto& shell = world.createObject("Shell sound");
    shell.addComponent<AudioSource>();
    // A single clip in the list leaves nothing to chance, so the sound started must be this one.
    shell.addComponent<RandomSound>()->bulletSounds = {&bang};
    auto& after = world.createObject("After");
    after.addComponent<DestroyAfter>();
    auto& trail = world.createObject("Rocket");
    auto* t = trail.addComponent<TimedObjectDestructor>();
    t->detachChildren = true;
    auto& smoke = world.createObject("Smoke", &trail);
    // These handles turn false once their object is destroyed, so they can be tested at a time
    // when the plain references above may no longer be used.
    ObjectRef s1(shell), a1(after), r1(trail), k1(smoke);
    world.runSeconds(0.95);
    EXPECT_TRUE(r1);
    world.runSeconds(0.2);
    EXPECT_FALSE(r1);  // after its 1 s
    ASSERT_TRUE(k1);   // the smoke lives on, at the top
    // The rocket was its parent. A child still attached would have been destroyed along with it.
    EXPECT_EQ(smoke.parent(), nullptr);
    EXPECT_EQ(world.system<AudioSystem>().startsOf("bang").size(), 1u);
    world.runSeconds(8.8);
    EXPECT_TRUE(s1);
    world.runSeconds(0.2);
    EXPECT_FALSE(s1);  // the sound object goes after 10 s
    world.runSeconds(4.8);
    EXPECT_TRUE(a1);
    world.runSeconds(0.2);
    EXPECT_FALSE(a1);  // and the other after 15 s
}

// The group's child must move up to the group's own parent, not to the top of the scene, and keep
// its place in the world: 5 + 1 = 6 along x.
TEST(Props, TheGroupDissolvesIntoItsParentAndTheDropSoundPlaysOnImpact) {
    World world{WorldOptions{.seed = 1, .frameTime = 0.02f}};
    auto& room = world.createObject("Room");
    auto& group = world.createObject("Group", &room);
    group.setLocalPosition({5, 0, 0});
    auto& a = world.createObject("A", &group);
    a.setLocalPosition({1, 0, 0});
    group.addComponent<DetachChildrenAndDestroy>();
    world.step();
    EXPECT_EQ(a.parent(), &room);
    EXPECT_NEAR(a.position().x, 6.0f, 1e-5f);
    EXPECT_EQ(named(world, "Group"), 0);

    AudioClip thud("thud", 0.2f);
    auto& floor = world.createObject("Floor");
    floor.addComponent<BoxCollider>()->setSize({10, 1, 10});
    auto& can = world.createObject("Can");
    // The can's underside starts at 1.4 and the floor's top is at 0.5, so it falls 0.9 m. Under
    // normal gravity that takes a little under half a second, well inside the 1.5 s run.
    can.setPosition({0, 1.5f, 0});
    can.addComponent<RigidBody>();
    can.addComponent<BoxCollider>()->setSize({0.2f, 0.2f, 0.2f});
    auto* source = can.addComponent<AudioSource>();
    can.addComponent<DropSound>()->sound = {&thud};
    world.runSeconds(1.5);
    // At least one, because a bounce may start the sound again.
    EXPECT_GE(world.system<AudioSystem>().startsOf("thud").size(), 1u);
    EXPECT_FLOAT_EQ(source->volume, 0.7f);
    can.addComponent<DropSound>()->plauDropSound();  // an empty list plays nothing
}

// One frame is enough for all three scripts, which work independently. The sign is at the origin
// and the goal 12.4 m away, which is shown as a whole number, 12.
TEST(Props, ReadOutBillboardAndOverlay) {
    World world;
    auto& sign = world.createObject("Sign");
    auto* text = sign.addComponent<TextMesh>();
    auto* dist = sign.addComponent<Distance>();
    auto& goal = world.createObject("Goal");
    goal.setPosition({0, 0, 12.4f});
    dist->target = ObjectRef(goal);
    dist->distanceTextMesh = Ref<TextMesh>(text);
    auto& cam = world.createObject("Camera");
    // Seen from the sprite at the origin, the camera is 3 m off along both x and z, so the yaw is
    // 45 degrees. Its height of 10 must not tilt the sprite.
    cam.setPosition({3, 10, 3});
    auto* camera = cam.addComponent<Camera>();
    auto& sprite = world.createObject("Sprite");
    sprite.addComponent<Billboard>()->lookAtCamera = Ref<Camera>(camera);
    Texture pic;
    pic.name = "blood";
    auto& overlay = world.createObject("Overlay");
    overlay.addComponent<ShowTexture>()->textureToShow = &pic;
    world.step();
    EXPECT_EQ(text->text, "12");
    EXPECT_EQ(dist->currentDistance, "12");
    Vec3 up = sprite.up();
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);  // below the camera, still upright
    EXPECT_NEAR(sprite.eulerAngles().y, 45.0f, 1e-3f);
    const auto& items = world.system<Gui>().drawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].texture, &pic);
    EXPECT_EQ(items[0].rect, (Rect{0, 0, 1280, 720}));
}

// This uses the real content file, so changing the crate's hit points, its lid's name or its blast
// there can fail the test. The crate holds at 59 and breaks at 59 + 1 = 60.
TEST(Props, TheShippedCrateBreaksIntoABlastAndAFlyingLid) {
    World world;
    LogCapture quiet;
    ASSERT_TRUE(loadScene(world, std::string(RM_CONTENT_DIR) + "/templates/beasts.json").ok);
    SceneObject* crate = world.spawnTemplate("BreakableCrate", {0, 0.6f, 0}, math::identity());
    ASSERT_NE(crate, nullptr);
    world.step();
    // The lid is looked up before the break, while it is still under the crate. Afterwards it has
    // no parent, and this search would not reach it.
    SceneObject* lid = crate->find("Lid");
    ASSERT_NE(lid, nullptr);
    crate->sendMessage("ApplyDamage", 59.0f, SendOptions::RequireReceiver);
    EXPECT_EQ(named(world, "GrenadeExplosion"), 0);
    crate->sendMessage("ApplyDamage", 1.0f, SendOptions::RequireReceiver);
    EXPECT_EQ(named(world, "GrenadeExplosion"), 1);
    EXPECT_EQ(lid->parent(), nullptr);
    EXPECT_NE(lid->getComponent<RigidBody>(), nullptr);
}

// Only three of the segment's fields are given. The four numbers checked first are absent from the
// text and so must come from the defaults, while the rotation is written as angles in degrees and
// has to read back as 90 about y.
TEST(Props, HeadLookRecordsLoadWithTheirDefaults) {
    World world;
    auto r = loadSceneText(world, R"({"objects": [{"name": "Spine", "components": [
        {"type": "BendingSegment", "firstTransform": "Spine", "chainLength": 3, "origRotations": [[0, 90, 0]]},
        {"type": "NonAffectedJoints", "joint": "Spine", "effect": 0.5}]}]})", "records.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    auto* seg = world.find("Spine")->getComponent<BendingSegment>();
    EXPECT_FLOAT_EQ(seg->bendingMultiplier, 0.6f);
    EXPECT_FLOAT_EQ(seg->maxAngleDifference, 30.0f);
    EXPECT_FLOAT_EQ(seg->maxBendingAngle, 80.0f);
    EXPECT_FLOAT_EQ(seg->responsiveness, 5.0f);
    EXPECT_EQ(seg->chainLength, 3);
    ASSERT_EQ(seg->origRotations.size(), 1u);
    EXPECT_NEAR(math::eulerAngles(seg->origRotations[0]).y, 90.0f, 1e-3f);
    EXPECT_EQ(seg->firstTransform.get(), world.find("Spine"));
    EXPECT_FLOAT_EQ(world.find("Spine")->getComponent<NonAffectedJoints>()->effect, 0.5f);
}

// The wheel emitters are named by path, in a component that comes before the children in the text,
// so the links can only be made once the children exist. The front right one is not given and must
// stay null rather than fail the load.
TEST(Props, SkitEmiterCarriesTheCarsSoundAndWheelEmitters) {
    World world;
    auto r = loadSceneText(world, R"({"objects": [
        {"name": "Car", "components": [{"type": "AudioSource"}, {"type": "SoundController"},
           {"type": "SkitEmiter", "skid": "Car", "emiterFL": "Car/FL", "emiterRR": "Car/RR"}],
         "children": [{"name": "FL", "components": [{"type": "ParticleEmitter"}]},
                      {"name": "RR", "components": [{"type": "ParticleEmitter"}]}]}]})", "skit.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    auto* s = world.find("Car")->getComponent<SkitEmiter>();
    EXPECT_NE(s->skid.get(), nullptr);
    EXPECT_EQ(&s->emiterFL->object(), world.find("Car/FL"));
    EXPECT_EQ(&s->emiterRR->object(), world.find("Car/RR"));
    EXPECT_EQ(s->emiterFR.get(), nullptr);
    world.run(3);  // it does nothing, and nothing breaks
}
