// The services' screens in the window, clicked as a person clicks them: an open dialog is a light
// box over the dimmed game with a blue button per caption, and a click on one answers it; a shown
// ad covers the game, grows its close button when its countdown has run, and a click on that
// closes it. No click reaches the game beneath, and the clicks, recorded, replay headless alike. Checked on the window's own pixels, away from the
// text, so any compiler's build draws the same colours.
#include "WindowTestSupport.h"

#include "engine/content/InputTimeline.h"
#include "engine/services/AdWrapper.h"
#include "engine/services/AlertDialogs.h"
#include "engine/services/ModalScreens.h"
#include "engine/window/Window.h"
#include "engine/window/WindowInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>

namespace rmtest {

namespace {

using Rgb = std::array<int, 3>;

Rgb pixel(const rm::Image& img, float x, float y) {
    std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return {img.rgba[at], img.rgba[at + 1], img.rgba[at + 2]};
}

::testing::AssertionResult near(const Rgb& got, const Rgb& want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 2)
            return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not (" << want[0] << ", "
                                                 << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

class ModalWindow : public ::testing::Test {
protected:
    void SetUp() override {
        view = sharedView();
        if (!view) GTEST_SKIP() << "no OpenGL";
        world = servicesWorld();
        dialogs = &world->system<rm::AlertDialogs>();
        ads = &world->system<rm::AdWrapper>();
        input = std::make_shared<rm::WindowInput>(rm::KeyBindings{});
        input->setSizes(kShotWidth, kShotHeight, kShotWidth, kShotHeight);
        input->setRecorder(&recording);
        world->input().setSource(input);
        world->step();
        bare = picture();
    }
    // The game under the services' screens, as a run sets them up: before the first frame.
    static std::unique_ptr<rm::World> servicesWorld() {
        auto w = loadFixtureWorld("hud.json");
        w->system<rm::AlertDialogs>();
        w->system<rm::AdWrapper>();
        w->system<rm::ModalScreens>();
        return w;
    }
    rm::Image picture() {
        view->draw(*world);
        return view->window().readPixels();
    }
    // A click in the middle of a GUI rectangle: down in one frame, up in the next. True when the
    // game saw no touch and no mouse button in either frame.
    bool click(const rm::Rect& r) {
        int x = static_cast<int>(r.x + r.width / 2), y = static_cast<int>(r.y + r.height / 2);
        bool unseen = true;
        for (bool down : {true, false}) {
            input->handle(mouseButton(down, x, y));
            world->step();
            unseen = unseen && world->input().touchCount() == 0 && !world->input().getMouseButton(0) && !world->input().getMouseButtonUp(0);
        }
        return unseen;
    }

    rm::GameView* view = nullptr;
    std::unique_ptr<rm::World> world;
    rm::AlertDialogs* dialogs = nullptr;
    rm::AdWrapper* ads = nullptr;
    std::shared_ptr<rm::WindowInput> input;
    std::ostringstream recording;
    rm::Image bare;
};

TEST_F(ModalWindow, ADialogIsABoxOverTheDimmedGameAndAClickOnACaptionAnswersIt) {
    std::vector<std::string> answers;
    dialogs->showMultipleButtonsAlert("Unlock New Weapon", "Watch a Video to unlock this Weapon?", {"Yes", "Cancel"},
                                      [&](const std::string& b) { answers.push_back(b); });
    world->step();
    rm::Image shown = picture();
    auto l = rm::ModalScreens::layoutDialog("Unlock New Weapon", "Watch a Video to unlock this Weapon?", 2, kShotWidth, kShotHeight);
    EXPECT_TRUE(near(pixel(shown, l.box.x + 6, l.box.y + l.box.height / 2), {240, 240, 240})) << "the box's margin";
    for (const rm::Rect& b : l.buttons) EXPECT_TRUE(near(pixel(shown, b.x + 4, b.y + 4), {41, 107, 217})) << "a button's corner";
    Rgb under = pixel(bare, 5, 5);
    EXPECT_TRUE(near(pixel(shown, 5, 5), {under[0] * 45 / 100, under[1] * 45 / 100, under[2] * 45 / 100})) << "the dimmed game";

    EXPECT_TRUE(click({5, 5, 1, 1})) << "a click beside the box";
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(click(l.buttons[1]));
    EXPECT_EQ(answers, (std::vector<std::string>{"Cancel"}));
    EXPECT_TRUE(near(pixel(picture(), 5, 5), under)) << "the dialog has gone";

    rm::Diagnostics d;
    auto timeline = rm::InputTimeline::parse(recording.str(), "recording", d);
    ASSERT_TRUE(timeline) << d.text();
    auto replay = servicesWorld();
    replay->input().setSource(timeline);
    replay->step();
    std::vector<std::string> replayed;
    replay->system<rm::AlertDialogs>().showMultipleButtonsAlert("Unlock New Weapon", "Watch a Video to unlock this Weapon?",
                                                                {"Yes", "Cancel"}, [&](const std::string& b) { replayed.push_back(b); });
    replay->run(world->time().frameCount - 1);
    EXPECT_EQ(replayed, answers) << recording.str();
}

TEST_F(ModalWindow, AnAdCoversTheGameAndItsCloseButtonComesAndClosesItWhenTheCountdownHasRun) {
    ads->settings().selfRunning = true;
    ads->settings().loadDelay = {0.1f, 0.1f};
    rm::AdWrapper::start(*world, {"ca-inter", "ca-video", ""});
    world->runSeconds(0.5);
    ASSERT_TRUE(ads->showInterstitial());
    world->step();
    const rm::Rect close = rm::ModalScreens::adCloseButton(kShotWidth, kShotHeight);
    const Rgb screen{18, 23, 38};
    rm::Image counting = picture();
    EXPECT_TRUE(near(pixel(counting, 20, 180), screen)) << "the ad's screen";
    EXPECT_TRUE(near(pixel(counting, close.x + 4, close.y + 4), screen)) << "no close button during the countdown";
    EXPECT_TRUE(click(close));
    EXPECT_EQ(ads->shownKind(), "interstitial");

    world->runSeconds(ads->settings().interstitialSeconds);
    EXPECT_TRUE(near(pixel(picture(), close.x + 4, close.y + 4), {230, 230, 230})) << "the close button";
    EXPECT_TRUE(click(close));
    EXPECT_EQ(ads->shownKind(), "");
    EXPECT_TRUE(near(pixel(picture(), 20, 180), pixel(bare, 20, 180)));
}

}  // namespace
}  // namespace rmtest
