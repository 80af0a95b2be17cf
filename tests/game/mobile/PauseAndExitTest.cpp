// The two pause variants of LockCursor, and the two exit buttons.
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenText.h"
#include "game/mobile/ExitLevel.h"
#include "game/mobile/ExitScene.h"
#include "game/mobile/LockCursor.h"
#include "tests/game/mobile/ButtonScene.h"

using namespace rm;
using namespace buttontest;

namespace {

struct Pause {
    World world;
    std::shared_ptr<TouchScript> input = std::make_shared<TouchScript>();
    LogCapture log;
    LockCursor* lock = nullptr;
    ScreenText* text = nullptr;

    // Having a ScreenText on the object is what selects the text variant. Nothing is stepped here,
    // so a test can still script input for frame 0. The position (3, 4, 5) is deliberately not
    // zero, so that a later check can see it being reset.
    explicit Pause(bool withText) {
        world.system<Device>().setScreenSize(1280, 720);
        world.input().setSource(input);
        auto& o = world.createObject("Pause");
        o.setPosition({3, 4, 5});
        if (withText) text = o.addComponent<ScreenText>();
        lock = o.addComponent<LockCursor>();
    }
    float timeScale() const { return world.time().timeScale; }
    bool locked() { return world.input().cursorLocked(); }
    std::uint64_t frame() const { return world.time().frameCount; }
    const GuiDrawItem* lockButton() {
        // The button is found by its label; a null result means that the last pass did not draw
        // it, which the tests use as the sign that it is hidden.
        for (const auto& it : world.system<Gui>().drawList())
            if (it.text == "Lock Cursor") return &it;
        return nullptr;
    }
};

TEST(LockCursorButton, StartsPausedRunsOnTheButtonAndEscapePausesAgain) {
    Pause p(false);
    p.world.step();
    EXPECT_FALSE(p.lock->textVariant);
    EXPECT_EQ(p.timeScale(), 0.0f);
    EXPECT_FALSE(p.locked());
    const GuiDrawItem* b = p.lockButton();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, (Rect{1160, 20, 100, 30}));
    EXPECT_TRUE(p.log.texts().empty());

    // The point is the middle of the button, (1160 + 50, 20 + 15), turned into screen coordinates.
    // Frames and input go on at a time scale of 0, otherwise the tap could not end the pause.
    Vec2 on = p.world.system<Gui>().toScreen({1210, 35});
    p.input->at(p.frame(), [=](Input& in) { in.touchDown(0, on); });
    p.input->at(p.frame() + 1, [=](Input& in) { in.touchUp(0); });
    p.world.run(2);
    EXPECT_TRUE(p.locked());
    EXPECT_EQ(p.timeScale(), 1.0f);
    // The lock and the time scale are set in the frame of the click; the log line and wasLocked
    // are checked one frame later.
    p.world.step();
    EXPECT_EQ(p.log.texts(), (std::vector<std::string>{"Locking cursor"}));
    EXPECT_TRUE(p.lock->wasLocked);
    EXPECT_EQ(p.lockButton(), nullptr);
    const double t = p.world.time().time;
    // A time scale of 1 alone would not prove that the game runs, so the clock itself has to move
    // on.
    p.world.run(6);
    EXPECT_GT(p.world.time().time, t);

    // No release is scripted, so the key stays held through the steps below.
    p.input->at(p.frame(), [](Input& in) { in.keyDown("escape"); });
    p.world.step();
    EXPECT_FALSE(p.locked());
    EXPECT_EQ(p.timeScale(), 0.0f);
    EXPECT_EQ(p.log.texts(), (std::vector<std::string>{"Locking cursor", "Unlocking cursor"}));
    EXPECT_NE(p.lockButton(), nullptr);
    // A held key is no new press: nothing more is logged.
    p.world.run(3);
    EXPECT_EQ(p.log.texts().size(), 2u);
}

TEST(LockCursorText, RunsWithAHintAndPausesCentredWhenTheLockIsLost) {
    Pause p(true);
    p.world.step();
    EXPECT_TRUE(p.lock->textVariant);
    EXPECT_EQ(p.timeScale(), 1.0f);
    EXPECT_EQ(p.text->text, "Escape to show the cursor");
    EXPECT_EQ(p.text->anchor, TextAnchor::UpperLeft);
    EXPECT_EQ(p.text->viewportPosition, Vec2(0, 1));
    // The object was created at (3, 4, 5), so a zero position shows that the component moved it
    // for the hint.
    EXPECT_EQ(p.text->object().position(), Vec3(0.0f));
    EXPECT_EQ(p.lockButton(), nullptr);

    // A held mouse button takes the cursor; nothing changes while it stays locked.
    p.input->at(p.frame(), [](Input& in) { in.mouseButtonDown(0); });
    p.input->at(p.frame() + 1, [](Input& in) { in.mouseButtonUp(0); });
    p.world.run(3);
    EXPECT_TRUE(p.locked());
    EXPECT_TRUE(p.lock->wasLocked);
    EXPECT_EQ(p.timeScale(), 1.0f);

    // The platform takes the lock back (escape in a window): the game stops, the hint is centred,
    // and the input of that frame is forgotten.
    p.input->at(p.frame(), [](Input& in) {
        in.setCursorLocked(false);
        in.setAxis("Horizontal", 1);
    });
    p.world.step();
    EXPECT_EQ(p.timeScale(), 0.0f);
    EXPECT_EQ(p.text->text, "Click to start playing");
    EXPECT_EQ(p.text->anchor, TextAnchor::MiddleCenter);
    EXPECT_EQ(p.text->viewportPosition, Vec2(0.5f, 0.5f));
    EXPECT_EQ(p.world.input().getAxis("Horizontal"), 0.0f);

    // Quitting never leaves the game stopped.
    p.world.system<Device>().notifyQuit();
    EXPECT_EQ(p.timeScale(), 1.0f);
}

TEST(LockCursorText, TheEscapeKeyItsHintNamesGivesTheCursorBackAndPauses) {
    Pause p(true);
    // The world has not stepped yet, so the click is placed one frame later and frame 0 is left
    // for the component to start in.
    p.input->at(p.frame() + 1, [](Input& in) { in.mouseButtonDown(0); });
    p.input->at(p.frame() + 2, [](Input& in) { in.mouseButtonUp(0); });
    p.world.run(4);
    ASSERT_TRUE(p.locked());
    EXPECT_EQ(p.timeScale(), 1.0f);
    p.input->at(p.frame(), [](Input& in) { in.keyDown("escape"); });
    p.input->at(p.frame() + 1, [](Input& in) { in.keyUp("escape"); });
    // This step delivers only the key press; the release scripted above falls in the next frame.
    p.world.step();
    EXPECT_FALSE(p.locked());
    EXPECT_EQ(p.timeScale(), 0.0f);
    EXPECT_EQ(p.text->text, "Click to start playing");
    // A click takes the cursor again and the game runs on.
    p.input->at(p.frame() + 1, [](Input& in) { in.mouseButtonDown(0); });
    p.input->at(p.frame() + 2, [](Input& in) { in.mouseButtonUp(0); });
    p.world.run(3);
    EXPECT_TRUE(p.locked());
    EXPECT_EQ(p.timeScale(), 1.0f);
    EXPECT_EQ(p.text->text, "Escape to show the cursor");
}

TEST(LockCursor, AClickOnTheObjectsColliderLocksOnlyInTheTextVariant) {
    for (bool withText : {false, true}) {
        Pause p(withText);
        // The variant is chosen when the component starts, so one step has to run before the click
        // is passed on.
        p.world.step();
        p.lock->onMouseDown();  // what the mouse picker calls (engine/physics/MousePicker.h)
        EXPECT_EQ(p.locked(), withText);
    }
}

TEST(ExitButtons, AnyTouchOnThemQuitsAndExitLevelLeavesTheCameraScene) {
    // A finger that began beside the button reaches it in the phase under test, in frame 1.
    const Vec2 on{1220, 660}, beside{100, 100};
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Canceled}) {
        for (bool level : {false, true}) {
            SCOPED_TRACE(std::string(toString(phase)) + (level ? " ExitLevel" : " ExitScene"));
            ButtonScene s;
            Device& d = s.world.system<Device>();
            auto& o = s.world.createObject("Exit");
            o.addComponent<ScreenTexture>()->pixelInset = {1180, 620, 80, 80};
            // The cast gives both branches of the conditional the common type TouchButton*.
            TouchButton* b = level ? static_cast<TouchButton*>(o.addComponent<ExitLevel>()) : o.addComponent<ExitScene>();
            // Only the Began case puts the finger down in frame 1, on the button. In the other
            // cases it lands at (100, 100) in frame 0 and gets to the button with the move or the
            // release in frame 1, so the first step must not quit.
            s.down(phase == TouchPhase::Began ? 1 : 0, 0, phase == TouchPhase::Began ? on : beside);
            if (phase == TouchPhase::Moved) s.move(1, 0, on);
            if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
                s.touches->at(1, [=](Input& in) { in.touchUp(0, on, phase == TouchPhase::Canceled); });
            s.world.step();
            EXPECT_FALSE(s.world.quitRequested());
            s.world.step();
            // This confirms that the touch really is in the phase under test, so a quit in another
            // phase cannot pass for it.
            EXPECT_EQ(s.world.input().getTouch(0).phase, phase);
            EXPECT_TRUE(s.world.quitRequested());
            EXPECT_EQ(ButtonScene::touchCount(*b), 1);
            // Both buttons quit, but only ExitLevel also asks for the scene "mobileAR" to be
            // unloaded, as its single scene request.
            bool unloaded = d.sceneRequests().size() == 1 && d.sceneRequests()[0].kind == Device::SceneRequest::Unload &&
                            d.sceneRequests()[0].name == "mobileAR";
            EXPECT_EQ(unloaded, level);
        }
    }
}

TEST(ExitButtons, ATouchElsewhereDoesNothing) {
    ButtonScene s;
    auto& o = s.world.createObject("Exit");
    o.addComponent<ScreenTexture>()->pixelInset = {1180, 620, 80, 80};
    auto* b = o.addComponent<ExitScene>();
    // The finger is level with the button but ten pixels left of its edge at x 1180. It stays down
    // for all three frames, and none of them may count as a touch.
    s.down(0, 0, {1170, 660});
    s.world.run(3);
    EXPECT_FALSE(s.world.quitRequested());
    EXPECT_EQ(ButtonScene::touchCount(*b), 0);
}

}  // namespace
