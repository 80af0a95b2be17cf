// A steady frame of a small scene touches the heap not once: the GUI's draw list and owner names,
// posts through the notification hub, sends upwards and broadcasts, a held touch, and a box resting
// on the ground with a collision receiver all reuse their storage once warm; so does a copy of a
// template spawned and destroyed every frame (the objects' shells and the components' pool).
// Counted by this program's operator new (support/HeapCounter.cpp).
#include "support/HeapCounter.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/services/NotificationHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace rm;

namespace {

// Everything a HUD and its buttons do each frame, with texts and names past the strings' inline
// storage so that a copy would show.
class SteadyHud : public Component {
    RM_COMPONENT_CLASS(SteadyHud)
public:
    Texture crosshair;
    int notified = 0, fromBelow = 0, broadcasts = 0, contacts = 0;

    void update() override {
        NotificationHub::DefaultCenter(world()).PostNotification(this, "CheckFireSemiAndHoldIt");
        object().child(0)->child(0)->sendMessageUpwards("ReportFromTheLowestChild");
        object().broadcastMessage("EveryoneInTheTreeHearsThis");
    }
    void onGUI() override {
        Gui& gui = world().system<Gui>();
        gui.label({40, 640, 300, 60}, "A label longer than any inline string buffer");
        gui.box({10, 10, 200, 40}, "A box that also says more than fifteen characters");
        gui.button({400, 300, 200, 50}, "Press and hold this long-named button");
        gui.drawTexture({624, 352, 32, 16}, &crosshair);
    }
    void CheckFireSemiAndHoldIt() { ++notified; }
    void ReportFromTheLowestChild() { ++fromBelow; }
    void EveryoneInTheTreeHearsThis() { ++broadcasts; }
    void onCollisionStay(const Collision& c) override { contacts += static_cast<int>(c.contacts.size()); }
};

// Each frame destroys the copy it spawned the frame before and spawns a new one: an effect that
// comes and goes, as one-shot sounds and impacts do.
class EffectSpawner : public Component {
    RM_COMPONENT_CLASS(EffectSpawner)
public:
    ObjectRef original;
    ObjectRef last;
    int spawned = 0;
    void update() override {
        if (SceneObject* o = last.get()) world().destroy(*o);
        last = ObjectRef(world().spawn(original, {0, 1, 0}, Quat(1, 0, 0, 0)));
        if (last) ++spawned;
    }
};

// A mark that stays once made, as a dead body or a splat of blood does: it ticks each frame and
// knows its partner inside the same copy.
class LastingMark : public Component {
    RM_COMPONENT_CLASS(LastingMark)
public:
    ObjectRef partner;
    float weight = 1;
    int ticks = 0;
    void update() override { ++ticks; }
};

// A finger held down on the button for the whole run.
class HeldFinger : public InputSource {
public:
    void feed(Input& input, std::uint64_t frame, double) override {
        if (frame == 0) input.touchDown(3, {500, 720 - 325});
    }
};

}  // namespace

RM_DESCRIBE(SteadyHud, "SteadyHud") {
    c.method<&SteadyHud::CheckFireSemiAndHoldIt>("CheckFireSemiAndHoldIt");
    c.method<&SteadyHud::ReportFromTheLowestChild>("ReportFromTheLowestChild");
    c.method<&SteadyHud::EveryoneInTheTreeHearsThis>("EveryoneInTheTreeHearsThis");
}

RM_DESCRIBE(EffectSpawner, "EffectSpawner") {}

RM_DESCRIBE(LastingMark, "LastingMark") {
    c.field("partner", &LastingMark::partner);
    c.field("weight", &LastingMark::weight);
}

TEST(SteadyFrameHeap, AWarmFrameOfHudHubMessagesTouchAndContactsAllocatesNothing) {
    World world;
    world.system<Gui>();  // there for the first frame's pointer, which takes the press
    world.input().setSource(std::make_shared<HeldFinger>());
    SceneObject& ground = world.createObject("TheGroundUnderEverything");
    ground.addComponent<BoxCollider>()->setSize({40, 1, 40});
    ground.setPosition({0, -0.5f, 0});
    SceneObject& crate = world.createObject("ACrateThatRestsOnTheGround");
    crate.addComponent<BoxCollider>()->setSize({1, 1, 1});
    crate.addComponent<RigidBody>()->setMass(5);
    crate.setPosition({0, 0.5f, 0});
    SteadyHud& hud = *crate.addComponent<SteadyHud>();
    hud.crosshair.name = "crosshairOfTheHeadsUpDisplay";
    SceneObject& middle = world.createObject("AMiddleChildWithALongName", &crate);
    world.createObject("TheLowestChildOfTheCrateTree", &middle);
    NotificationHub::DefaultCenter(world).AddObserver(&hud, "CheckFireSemiAndHoldIt");

    world.run(60);  // settles, and every list reaches its size
    const int notified = hud.notified, fromBelow = hud.fromBelow, broadcasts = hud.broadcasts, contacts = hud.contacts;
    const std::uint64_t heapBefore = rm::test::heapAllocations();
    world.run(120);
    EXPECT_EQ(rm::test::heapAllocations() - heapBefore, 0u);

    // The frames did their work.
    EXPECT_EQ(hud.notified - notified, 120);
    EXPECT_EQ(hud.fromBelow - fromBelow, 120);
    EXPECT_EQ(hud.broadcasts - broadcasts, 120);
    EXPECT_GT(hud.contacts - contacts, 100);
    const GuiDrawList& drawn = world.system<Gui>().drawList();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[2].text, "Press and hold this long-named button");
    EXPECT_TRUE(drawn[2].pressed);
    EXPECT_EQ(drawn[3].owner, "ACrateThatRestsOnTheGround:SteadyHud");
}

TEST(SteadyFrameHeap, ATemplateSpawnedAndDestroyedEveryFrameReusesItsStorage) {
    World world;
    SceneObject& effect = world.createTemplateObject("AShortLivedEffectWithALongName");
    effect.addComponent<AudioSource>()->volume = 0.5f;
    world.createTemplateObject("ItsChildThatAlsoHasALongName", &effect).addComponent<AudioSource>();
    EffectSpawner& spawner = *world.createObject("TheSpawnerOfEffects").addComponent<EffectSpawner>();
    spawner.original = ObjectRef(effect);

    world.run(30);
    const int spawned = spawner.spawned;
    const std::uint64_t heapBefore = rm::test::heapAllocations();
    world.run(60);
    EXPECT_EQ(rm::test::heapAllocations() - heapBefore, 0u);

    EXPECT_EQ(spawner.spawned - spawned, 60);
    SceneObject* copy = spawner.last.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "AShortLivedEffectWithALongName");
    EXPECT_EQ(copy->getComponent<AudioSource>()->volume, 0.5f);
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->child(0)->name(), "ItsChildThatAlsoHasALongName");
    EXPECT_EQ(world.find("AShortLivedEffectWithALongName"), copy);  // the copies before it are gone
    EXPECT_GT(copy->id(), effect.id() + 60);  // and every copy is a new object
}

// A level that fills as it is played (marks that stay, never destroyed) makes them from storage its
// load put by: shells for the objects with room for their components and children, and room in the
// world's lists and tables.
TEST(SteadyFrameHeap, ALevelThatFillsAsItIsPlayedMakesItsCopiesFromWhatItsLoadPutBy) {
    constexpr int kMarks = 30;
    const std::string marks = R"({"templates": {"ALastingMarkWithALongName": {"name": "ALastingMarkWithALongName",
        "components": [{"type": "LastingMark", "partner": "partner", "weight": 2}],
        "children": [{"name": "ItsPartnerWithALongName", "id": "partner", "components": [{"type": "LastingMark"}]}]}}})";
    const std::string level = [] {
        std::string t = R"({"objects": [)";
        for (int i = 0; i < kMarks; ++i) t += std::string(i ? "," : "") + R"({"name": "Scenery", "components": [{"type": "LastingMark"}]})";
        return t + "]}";
    }();
    auto load = [&](World& w) {
        for (const std::string* text : {&marks, &level}) {
            SceneLoadResult r = loadSceneText(w, *text, text == &marks ? "marks.json" : "level.json");
            ASSERT_TRUE(r.ok) << r.diagnostics.text();
        }
    };
    {
        // The components' pool is the program's: warm it as an earlier level would have.
        World earlier;
        load(earlier);
        for (int i = 0; i < kMarks; ++i) earlier.spawnTemplate("ALastingMarkWithALongName", {0, 0, 0}, Quat(1, 0, 0, 0));
        earlier.step();
    }
    World world;
    load(world);
    // Copies of as many objects and components again as the scenery has come from storage.
    constexpr int kCopies = kMarks / 2;
    constexpr int kWarm = 3;  // the spawn's and the frame's own lists reach their size
    SceneObject* last = nullptr;
    for (int i = 0; i < kWarm; ++i) {
        last = world.spawnTemplate("ALastingMarkWithALongName", {0, 0, float(i)}, Quat(1, 0, 0, 0));
        world.step();
    }
    const std::uint64_t heapBefore = rm::test::heapAllocations();
    for (int i = kWarm; i < kCopies; ++i) {
        last = world.spawnTemplate("ALastingMarkWithALongName", {0, 0, float(i)}, Quat(1, 0, 0, 0));
        world.step();
    }
    EXPECT_EQ(rm::test::heapAllocations() - heapBefore, 0u);

    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name(), "ALastingMarkWithALongName");
    ASSERT_EQ(last->childCount(), 1u);
    LastingMark* mark = last->getComponent<LastingMark>();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->partner.get(), last->child(0));  // the copy's own partner, not the template's
    EXPECT_EQ(mark->weight, 2.0f);
    EXPECT_EQ(mark->ticks, 1);
    int counted = 0;
    for (LastingMark* m : world.objectsOfType<LastingMark>()) counted += m != nullptr;
    EXPECT_EQ(counted, kMarks + 2 * kCopies);
}
