/*
 * Drives an Input by hand, without a World, and checks what its queries answer frame by frame. A
 * source holding a list of actions per frame is attached with setSource; beginFrame has it feed
 * that frame's events, so the expectations after the call see the state of that frame. The tests
 * pass the frame number in, and it picks the entry of the list. The last test attaches no source
 * and calls the event methods directly.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {
// Feeds a fixed list of actions per frame.
class Script : public InputSource {
public:
    // Indexed by frame number. An empty inner list is a frame in which nothing happens, so held
    // state has to carry over by itself; frames past the end feed nothing.
    std::vector<std::vector<std::function<void(Input&)>>> frames;
    void feed(Input& in, std::uint64_t frame, double) override {
        if (frame < frames.size())
            for (auto& f : frames[frame]) f(in);
    }
};
}  // namespace

TEST(InputTest, TouchPhasesAcrossFrames) {
    Input in;
    auto s = std::make_shared<Script>();
    s->frames = {
        {[](Input& i) { i.touchDown(3, {100, 50}); }},
        {},
        {[](Input& i) { i.touchMove(3, {110, 50}); }},
        {[](Input& i) { i.touchUp(3); }},
        {},
    };
    in.setSource(s);
    std::vector<TouchPhase> phases;
    for (std::uint64_t f = 0; f < 5; ++f) {
        in.beginFrame(f, 0);
        // getTouch takes a position in the touch list, not a finger id: finger 3 is at index 0.
        // Frame 4 has no touch left, so five frames give four phases.
        if (in.touchCount()) phases.push_back(in.getTouch(0).phase);
        if (f == 2) {
            EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(10, 0));
            EXPECT_EQ(in.getTouch(0).fingerId, 3);
        }
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                               TouchPhase::Ended}));
}

TEST(InputTest, ButtonsKeysAndMouseHavePressedHeldReleased) {
    Input in;
    auto s = std::make_shared<Script>();
    s->frames = {
        {[](Input& i) {
            i.buttonDown("Jump");
            i.keyDown("LeftShift");
            i.mouseButtonDown(1);
            i.mouseMotion(2, -1);
        }},
        {},
        {[](Input& i) {
            i.buttonUp("Jump");
            // Pressed as "LeftShift" and released as "left shift": both spellings must reach the
            // same key.
            i.keyUp("left shift");
            i.mouseButtonUp(1);
        }},
    };
    in.setSource(s);
    in.beginFrame(0, 0);
    EXPECT_TRUE(in.getButtonDown("Jump") && in.getButton("Jump"));
    EXPECT_TRUE(in.getKeyDown(KeyCode::LeftShift) && in.getKey("left shift"));
    EXPECT_TRUE(in.getMouseButtonDown(1));
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 2);
    in.beginFrame(1, 0);
    EXPECT_FALSE(in.getButtonDown("Jump"));
    EXPECT_TRUE(in.getButton("Jump"));
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0);  // motion is per frame
    in.beginFrame(2, 0);
    // In the frame of the release the button already counts as not held.
    EXPECT_TRUE(in.getButtonUp("Jump") && !in.getButton("Jump"));
    EXPECT_TRUE(in.getKeyUp(KeyCode::LeftShift));
    EXPECT_TRUE(in.getMouseButtonUp(1) && !in.getMouseButton(1));
}

TEST(InputTest, ResettingTheAxesZeroesThemAndForgetsThisFramesPresses) {
    Input in;
    auto s = std::make_shared<Script>();
    s->frames = {
        {[](Input& i) {
            i.setAxis("Horizontal", 0.7f);
            i.keyDown("w");
            i.buttonDown("Fire1");
            i.mouseButtonDown(0);
            i.mouseMotion(3, 4);
            i.scroll(1);
            i.touchDown(1, {10, 10});
        }},
        {},
        {[](Input& i) { i.keyUp("w"); }},
    };
    in.setSource(s);
    in.beginFrame(0, 0);
    // Called after beginFrame, so it wipes events that frame 0 has already delivered.
    in.resetInputAxes();
    EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in.getAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(in.getKeyDown("w"));
    EXPECT_FALSE(in.getButtonDown("Fire1"));
    EXPECT_FALSE(in.getMouseButtonDown(0));
    // What is still held stays held, so letting go is still seen; touches are not axes.
    EXPECT_TRUE(in.getKey("w"));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_EQ(in.touchCount(), 1);
    in.beginFrame(1, 0);
    EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);  // until the source sets it again
    // The key's press was forgotten in frame 0, yet its held state survived, which is what lets
    // the release register here.
    in.beginFrame(2, 0);
    EXPECT_TRUE(in.getKeyUp("w"));
}

TEST(InputTest, KeyCodesByNumberIncludeTheMouseButtons) {
    struct Case {
        int number;
        KeyCode code;
    };
    for (Case k : {Case{97, KeyCode::A}, Case{101, KeyCode::E}, Case{32, KeyCode::Space}, Case{304, KeyCode::LeftShift},
                   Case{323, KeyCode::Mouse0}, Case{324, KeyCode::Mouse1}, Case{329, KeyCode::Mouse6},
                   Case{0, KeyCode::None}, Case{-5, KeyCode::None}, Case{1000, KeyCode::None}}) {
        EXPECT_EQ(keyCodeFromNumber(k.number), k.code) << k.number;
        // 0, -5 and 1000 all give None, so None has no single number to convert back to.
        if (k.code != KeyCode::None) EXPECT_EQ(keyNumber(k.code), k.number);
    }
    Input in;
    in.mouseButtonDown(1);  // the secondary button, as a window delivers it
    EXPECT_TRUE(in.getKeyDown(324) && in.getKey(324) && in.getKey(KeyCode::Mouse1) && in.getKey("Mouse1"));
    EXPECT_FALSE(in.getKey(323) || in.getKey(1000));
    // Starting a frame ends the "down" answer of the press, so the release is tested in a frame of
    // its own.
    in.beginFrame(1, 0);
    in.keyUp("mouse 1");  // released as a key, it is the mouse button that goes up
    EXPECT_TRUE(in.getMouseButtonUp(1) && in.getKeyUp(324) && !in.getMouseButton(1));
    in.keyDown("e");
    EXPECT_TRUE(in.getKeyDown(101) && !in.getKeyDown(324));
}
