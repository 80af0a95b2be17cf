// Window events as the game hears them: the mouse as a finger, real touches without their mouse
// echoes, keys through the bindings, mouse look while the cursor is locked; and a played run,
// recorded, replays headless to the same state.
#include "WindowTestSupport.h"

#include "engine/content/InputTimeline.h"
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/storage/StorageTestSupport.h"
#include "engine/storage/StoredSettings.h"
#include "engine/window/KeyBindings.h"
#include "engine/window/WindowInput.h"
#include "game/weapons/WeaponScriptNEW.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sstream>

namespace rmtest {

namespace {

const std::string kBindings = std::string(RM_CONTENT_DIR) + "/input/desktop-bindings.txt";

// Loads the bindings file from the content directory. A file that fails to parse is recorded as a
// failure with its diagnostics, and the test carries on with empty bindings, since gtest's ASSERT
// macros cannot be used in a function that returns a value.
rm::KeyBindings shippedBindings() {
    rm::Diagnostics d;
    auto kb = rm::KeyBindings::load(kBindings, d);
    EXPECT_TRUE(kb) << d.text();
    return kb ? *kb : rm::KeyBindings{};
}

// x and y are the pointer's place in window pixels from the top left, dx and dy the movement since
// the last event. The free cursor's test checks both; the locked cursor's test leaves the place at
// 0, 0 and relies on the movement alone.
SDL_Event mouseMotion(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}
SDL_Event keyEvent(bool down, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}
// SDL gives a finger's place as a fraction of the window, not in pixels: 0.5, 0.25 on 640 x 360 is
// the point 320, 90 from the top left.
SDL_Event finger(Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A window of 640 x 360 on a game screen of the same size.
struct Fixture {
    rm::World world;
    std::shared_ptr<rm::WindowInput> input = std::make_shared<rm::WindowInput>(shippedBindings());
    Fixture() {
        input->setSizes(640, 360, 640, 360);
        world.input().setSource(input);
    }
    // Handles the whole list before a single step, so all its events fall in the same frame. An
    // empty list still steps, which lets a test see a held touch turn Stationary or an ended one
    // disappear.
    void frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) input->handle(e);
        world.step();
    }
};

}  // namespace

TEST(WindowInput, TheMouseIsAFingerWhileTheCursorIsFree) {
    Fixture f;
    const rm::Input& in = f.world.input();
    f.frame({mouseButton(true, 100, 50)});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, rm::TouchPhase::Began);
    // The window counts y down from the top and the game counts it up from the bottom: 360 - 50 =
    // 310. Movement flips in the same way, so the 10 pixels down in the next frame arrive as -10.
    EXPECT_EQ(in.getTouch(0).position, rm::Vec2(100, 310));  // origin bottom left
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_FALSE(in.getButton("Fire1"));  // buttons come from the mouse only when locked
    f.frame({mouseMotion(140, 60, 40, 10)});
    EXPECT_EQ(in.getTouch(0).phase, rm::TouchPhase::Moved);
    EXPECT_EQ(in.getTouch(0).deltaPosition, rm::Vec2(40, -10));
    f.frame({});
    EXPECT_EQ(in.getTouch(0).phase, rm::TouchPhase::Stationary);
    f.frame({mouseButton(false, 140, 60)});
    EXPECT_EQ(in.getTouch(0).phase, rm::TouchPhase::Ended);
    f.frame({});
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(WindowInput, RealTouchesAreFingersAndTheirMouseEchoesAreDropped) {
    Fixture f;
    const rm::Input& in = f.world.input();
    // Three events, one touch expected: a real finger, the mouse press SDL makes from it at the
    // same pixel (marked SDL_TOUCH_MOUSEID), and a finger made from a mouse (marked
    // SDL_MOUSE_TOUCHID). Letting either echo through would count one press twice.
    f.frame({finger(SDL_FINGERDOWN, 7, 42, 0.5f, 0.25f), mouseButton(true, 320, 90, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
             finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.1f, 0.1f)});
    ASSERT_EQ(in.touchCount(), 1);
    // The game's finger ids are small numbers of its own, not SDL's 42 and 43. The mouse's finger
    // is recorded as 0 in the replay test below, so real touches start at 1.
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
    EXPECT_EQ(in.getTouch(0).position, rm::Vec2(320, 270));
    EXPECT_FALSE(in.getMouseButton(0));
    f.frame({finger(SDL_FINGERDOWN, 7, 43, 0.75f, 0.5f)});
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(1).fingerId, 2);
    f.frame({finger(SDL_FINGERUP, 7, 42, 0.5f, 0.25f)});
    EXPECT_EQ(in.getTouch(0).phase, rm::TouchPhase::Ended);
}

TEST(WindowInput, KeysReachTheGameByNameAndThroughTheirBindings) {
    Fixture f;
    const rm::Input& in = f.world.input();
    f.frame({keyEvent(true, SDLK_w), keyEvent(true, SDLK_LSHIFT)});
    EXPECT_TRUE(in.getKey("w"));
    EXPECT_TRUE(in.getKeyDown(rm::KeyCode::LeftShift));
    EXPECT_EQ(in.getAxis("Vertical"), 1);
    EXPECT_TRUE(in.getButton("Run"));
    // w is still held from the frame before, so its +1 and the -1 of s add up to 0. Releasing w in
    // the next frame leaves -1.
    f.frame({keyEvent(true, SDLK_s)});  // both ways at once cancel out
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    f.frame({keyEvent(false, SDLK_w), keyEvent(false, SDLK_LSHIFT), keyEvent(true, SDLK_1)});
    EXPECT_EQ(in.getAxis("Vertical"), -1);
    EXPECT_TRUE(in.getButtonUp("Run"));
    EXPECT_TRUE(in.getKeyDown("1"));
    // Losing the focus lets go of everything.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is sent for s, which is still down here; the lost focus alone has to release it
    // and bring the axis back to 0.
    f.frame({focus});
    EXPECT_FALSE(in.getKey("s"));
    EXPECT_EQ(in.getAxis("Vertical"), 0);
}

TEST(WindowInput, ALockedCursorLooksWithTheMouseAndItsButtonsPressTheirBindings) {
    Fixture f;
    const rm::Input& in = f.world.input();
    f.input->setCursorLocked(true);
    f.frame({mouseMotion(0, 0, 30, -20), mouseButton(true, 0, 0), mouseButton(true, 0, 0, SDL_BUTTON_RIGHT)});
    // With the shipped bindings 30 pixels of movement give 3, a tenth each. The vertical movement
    // of -20 is upwards in the window and comes out as +2.
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 2);
    EXPECT_EQ(in.touchCount(), 0);
    // One left press answers to both Fire1 and Fire, and the right one to Fire2. The same left
    // press would be a touch if the cursor were free.
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    EXPECT_TRUE(in.getButton("Fire"));
    EXPECT_TRUE(in.getButton("Fire2"));
}

TEST(WindowInput, APlayedRunRecordedReplaysHeadlessToTheSameState) {
    const std::string arena = std::string(RM_CONTENT_DIR) + "/scenes/arena.json";
    std::ostringstream recording;
    std::string playedHash;
    int bulletsBefore = 0, bulletsAfter = 0;
    float zBefore = 0, zAfter = 0;
    // Each world is a fresh device: the arena stores the unlocked weapons on its first start, and a
    // replay on the played world's data would start with those and carry fewer weapons.
    TempDir playedData, replayData;
    {
        // This world and its input end with the block, before the replay begins. The recording,
        // the hash and the counts are declared outside because they are read afterwards.
        rm::World world;
        world.system<rm::StoredSettings>().setDataDirectory(playedData.path());
        auto input = std::make_shared<rm::WindowInput>(shippedBindings());
        input->setSizes(1280, 720, 1280, 720);
        input->setRecorder(&recording);
        world.input().setSource(input);
        ASSERT_TRUE(rm::loadScene(world, arena).ok);
        auto* rifle = world.find("Player/Main Camera/WeaponHolder/Rifle")->getComponent<::WeaponScriptNEW>();
        rm::SceneObject* player = world.find("Player");
        // Events are handled before the step of their frame, so the press is recorded at frame 60.
        // The button is held for frames 60 to 89 and w for frames 95 to 139.
        for (int frame = 0; frame < 150; ++frame) {
            if (frame == 60) {
                bulletsBefore = rifle->bulletsLeft;
                zBefore = player->position().z;
                input->handle(mouseButton(true, 1190, 610));  // the fire button's middle, in window pixels
            }
            if (frame == 90) input->handle(mouseButton(false, 1190, 610));
            if (frame == 95) input->handle(keyEvent(true, SDLK_w));
            if (frame == 140) input->handle(keyEvent(false, SDLK_w));
            world.step();
        }
        bulletsAfter = rifle->bulletsLeft;
        zAfter = player->position().z;
        playedHash = rm::hashText(rm::stateHash(world));
    }
    // These two checks show that the input really changed the game; otherwise two idle runs could
    // have equal hashes and prove nothing.
    EXPECT_LT(bulletsAfter, bulletsBefore) << "holding the fire button fires";
    EXPECT_GT(zAfter, zBefore + 1) << "w walks forward";
    // The recording holds game coordinates, not window pixels: 720 - 610 = 110. The replay can
    // therefore do without a window size.
    EXPECT_NE(recording.str().find("60f touch down 0 1190 110"), std::string::npos) << recording.str();

    rm::Diagnostics d;
    auto timeline = rm::InputTimeline::parse(recording.str(), "recording", d);
    ASSERT_TRUE(timeline) << d.text();
    rm::World replay;
    replay.system<rm::StoredSettings>().setDataDirectory(replayData.path());
    replay.input().setSource(timeline);
    ASSERT_TRUE(rm::loadScene(replay, arena).ok);
    // The same 150 frames as the played loop, since the hashes are comparable only at the same
    // moment of the run.
    replay.run(150);
    EXPECT_EQ(rm::hashText(rm::stateHash(replay)), playedHash);
}

TEST(KeyBindings, BadLinesAreReportedWhereTheyAre) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Columns count from 1, and a missing word is reported just past the end of the line: the
    // first case has 19 characters, so its error is at column 20.
    const Case cases[] = {
        {"key w axis Vertical", "b:1:20: error: expected: axis NAME VALUE"},
        {"key w axis Vertical 2", "b:1:21: error: expected the axis value, -1..1, got \"2\""},
        {"key nope button Run", "b:1:5: error: unknown key \"nope\""},
        {"mouse 9 button Fire1", "b:1:7: error: expected a mouse button 0..7, got \"9\""},
        {"key w press Run", "b:1:7: error: expected axis or button, got \"press\""},
        {"pedal 1 button Run", "b:1:1: error: expected a binding (key, mouse, look or scroll), got \"pedal\""},
        {"look fast", "b:1:6: error: expected a scale, got \"fast\""},
    };
    for (const Case& c : cases) {
        rm::Diagnostics d;
        EXPECT_FALSE(rm::KeyBindings::parse(c.line, "b", d)) << c.line;
        // The whole text is compared, so a second diagnostic for the same line would fail the case
        // too.
        EXPECT_EQ(d.text(), std::string(c.error) + "\n") << c.line;
    }
    rm::Diagnostics d;
    // Covers what the bad lines do not: a quoted key name with a space, a trailing # comment and
    // more than one line.
    auto ok = rm::KeyBindings::parse("key \"left shift\" button Run # sprint\nlook 0.5\n", "b", d);
    ASSERT_TRUE(ok) << d.text();
    EXPECT_EQ(ok->bindings.at(0).key, "left shift");
    EXPECT_FLOAT_EQ(ok->look, 0.5f);
}

}  // namespace rmtest
