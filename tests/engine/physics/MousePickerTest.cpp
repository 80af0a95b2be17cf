// Clicks on colliders through the main camera.
#include "engine/physics/MousePicker.h"
#include "engine/render/Camera.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

using namespace rm;
using namespace rmtest;

namespace {

// Both probes append to one shared log, so the order of entries across objects and callbacks can
// be checked. The pointer is used without a null test, so it must be set before the first frame
// runs.
class ClickProbe : public Component {
    RM_COMPONENT_CLASS(ClickProbe)
public:
    std::vector<std::string>* log = nullptr;
    void onMouseDown() override { log->push_back("down " + object().name()); }
    void update() override { log->push_back("update " + object().name()); }
};
RM_DESCRIBE(ClickProbe, "ClickProbe") {}

class MouseScript : public InputSource {
public:
    std::map<std::uint64_t, std::function<void(Input&)>> frames;
    // Frames with no entry leave the input untouched, so a button pressed in one frame stays held
    // until a later entry releases it.
    void feed(Input& in, std::uint64_t frame, double) override {
        if (auto it = frames.find(frame); it != frames.end()) it->second(in);
    }
};

struct ClickScene : PhysicsScene {
    std::vector<std::string> log;
    std::shared_ptr<MouseScript> mouse = std::make_shared<MouseScript>();
    Camera* camera = nullptr;

    ClickScene() {
        world.input().setSource(mouse);
        auto& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        camera = cam.addComponent<Camera>();
        auto& near = box("Near", {0, 0, 5}, {1, 1, 1});
        auto& far = box("Far", {0, 0, 9}, {4, 4, 1});
        for (SceneObject* o : {&near, &far}) o->addComponent<ClickProbe>()->log = &log;
    }
    // Frame numbers count from the start of the world, not from the next run. click(1, p) presses
    // in frame 1 and releases in frame 3; a second script for either frame would replace the
    // first.
    void click(std::uint64_t frame, Vec2 at) {
        mouse->frames[frame] = [at](Input& in) {
            in.mouseMove(at);
            in.mouseButtonDown(0);
        };
        mouse->frames[frame + 2] = [](Input& in) { in.mouseButtonUp(0); };
    }
    std::vector<std::string> downs() const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.rfind("down", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST(MousePicker, AClickReachesTheNearestColliderUnderThePointerBeforeAnyUpdate) {
    ClickScene s;
    s.click(1, {640, 360});
    s.world.run(4);  // held for two frames: one click
    EXPECT_EQ(s.downs(), (std::vector<std::string>{"down Near"}));
    auto first = std::find(s.log.begin(), s.log.end(), "down Near");
    // A count of 2 would mean that the click in frame 1 arrived after that frame's updates.
    EXPECT_EQ(std::count(s.log.begin(), first, std::string("update Near")), 1);  // frame 0 only

    // Beside the near box but on the far one; then beside both.
    s.click(5, {640 + 100, 360});
    // The first run used frames 0 to 3, so the next covers 4 to 11, including the releases in
    // frames 7 and 11.
    s.click(9, {5, 5});
    s.world.run(8);
    EXPECT_EQ(s.downs(), (std::vector<std::string>{"down Near", "down Far"}));
    ASSERT_NE(s.world.system<MousePicker>().pick({640, 360}), nullptr);
    EXPECT_EQ(s.world.system<MousePicker>().pick({640, 360})->object().name(), "Near");
}

TEST(MousePicker, WithoutAMainCameraOrForADisabledReceiverNobodyIsTold) {
    ClickScene s;
    // Only the script is disabled. The box's collider still takes the click, so Far, behind it,
    // hears nothing either.
    s.world.find("Near")->getComponent<ClickProbe>()->setEnabled(false);
    s.click(0, {640, 360});
    s.world.run(3);
    EXPECT_TRUE(s.downs().empty());
    s.world.find("Main Camera")->setTag("Untagged");
    // Near can hear clicks again, so the silence that follows comes from the missing camera tag
    // alone.
    s.world.find("Near")->getComponent<ClickProbe>()->setEnabled(true);
    s.click(3, {640, 360});
    s.world.run(3);
    EXPECT_TRUE(s.downs().empty());
    EXPECT_EQ(s.world.system<MousePicker>().pick({640, 360}), nullptr);
}

}  // namespace
