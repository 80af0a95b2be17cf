/*
 * Points a camera along +z at boxes placed at measured distances and checks when the use hint is
 * drawn and when the "Action" message is sent. Each test places a box, steps the arena so the ray
 * can find it, then reads the flag, the GUI draw list, the message counters or the log.
 */
#include "Arena.h"

#include "engine/gui/Gui.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/FPSCcameraScript.h"

#include <gtest/gtest.h>

using namespace rm;
using playtest::Arena;

namespace {

// Counts the Action messages that reach its object.
class ActionCounter : public Component {
    RM_COMPONENT_CLASS(ActionCounter)
public:
    int actions = 0;
    void Action() { ++actions; }
};

struct UseRay : ::testing::Test {
    Arena arena;
    FPSCcameraScript* ray = nullptr;
    void SetUp() override {
        auto& cam = arena.world.createObject("Camera");
        cam.setPosition({0, 1.5f, 0});  // looking along +z
        ray = cam.addComponent<FPSCcameraScript>();
        ray->layerMask = LayerMask::of(0);
    }
    // The box is 0.5 deep and centred 0.25 behind its near face: for 1.5 it spans z 1.5 to 2.0, at
    // the camera's own height so the ray meets it squarely.
    SceneObject& usable(float distance, int layer = 0) {
        auto& o = arena.box("Usable", {0, 1.5f, distance + 0.25f}, {1, 1, 0.5f});  // near face at `distance`, exactly
        o.setLayer(layer);
        return o;
    }
    int hints() {
        int n = 0;
        for (auto& item : arena.world.system<Gui>().drawList())
            if (item.text == "Tap To Use") {
                // On a 1280 x 720 screen the corner comes to about (527, 206).
                EXPECT_EQ(item.rect, (Rect{1280 - 1280 / 1.7f, 720 - 720 / 1.4f, 800, 100}));
                ++n;
            }
        return n;
    }
};

}  // namespace

// Messages find their method by this registered name; without it the counters would stay at 0.
RM_DESCRIBE(ActionCounter, "ActionCounter") { c.method<&ActionCounter::Action>("Action"); }

TEST_F(UseRay, TheHintShowsOnlyWithinReachOnTheRayLayers) {
    struct Case {
        float distance;
        int layer;
        bool shown;
    };
    // Exactly at the reach counts as in reach.
    for (Case k : {Case{1.5f, 0, true}, Case{1.99f, 0, true}, Case{2.0f, 0, true}, Case{2.05f, 0, false}, Case{1, 3, false}}) {
        auto& o = usable(k.distance, k.layer);
        arena.steps(1);
        EXPECT_EQ(ray->showGui, k.shown) << k.distance << " layer " << k.layer;
        EXPECT_EQ(hints(), k.shown ? 1 : 0) << k.distance;
        arena.world.destroy(o);
        // Lets the hint go out and the old box leave before the next case; a nearer leftover would
        // hide the result for 2.05.
        arena.steps(1);
    }
}

TEST_F(UseRay, FireSendsActionOnceInTheFrameItGoesDown) {
    auto& door = usable(1.5f);
    auto& leaf = arena.world.createObject("Leaf", &door);  // broadcast: the descendants hear it too
    auto* onDoor = door.addComponent<ActionCounter>();
    auto* onLeaf = leaf.addComponent<ActionCounter>();
    arena.steps(1);
    // Nothing releases the button afterwards, so sending on every held frame would count about ten
    // instead of one.
    arena.script->next([](Input& in) { in.buttonDown("Fire"); });
    arena.steps(10);  // held for ten frames
    EXPECT_EQ(onDoor->actions, 1);
    EXPECT_EQ(onLeaf->actions, 1);
}

TEST_F(UseRay, NothingInReachSendsNothingAndAMissingReceiverOnlyLogs) {
    // Runs before the log capture starts, so start-up messages cannot spoil the check for an empty
    // log.
    arena.steps(1);
    LogCapture log;
    arena.press("Fire");
    arena.steps(2);
    EXPECT_TRUE(log.texts().empty());
    usable(1.5f);  // in reach, answers nothing: the hint still shows
    arena.steps(1);
    EXPECT_EQ(hints(), 1);
    arena.press("Fire");
    arena.steps(2);
    ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::Error)[0].find("Action"), std::string::npos);
}
