// The services' screens in front of the game: an open dialog or a shown ad takes every touch and
// mouse press of the frame, a tap on one of its buttons presses it, and a finger that the screens
// took stays theirs until it lifts; what they draw is laid out from the screen.
#include "engine/content/InputTimeline.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/services/AdWrapper.h"
#include "engine/services/AlertDialogs.h"
#include "engine/services/ModalScreens.h"

#include <gtest/gtest.h>

#include <map>

namespace rmtest {

// The game beneath: what touches and mouse presses reach it, frame by frame.
class TouchProbe : public rm::Component {
    RM_COMPONENT_CLASS(TouchProbe)
public:
    std::map<std::uint64_t, int> seen;  // frame -> fingers plus a held mouse button
    void update() override {
        const rm::Input& in = world().input();
        int n = in.touchCount() + (in.getMouseButton(0) || in.getMouseButtonUp(0) ? 1 : 0);
        if (n > 0) seen[world().time().frameCount] = n;
    }
};
RM_DESCRIBE(TouchProbe, "TouchProbe") {}

namespace {

using rm::GuiItemKind;

class ModalScreensTest : public ::testing::Test {
protected:
    ModalScreensTest() {
        // As a run has them: made before the first frame.
        world.system<rm::Device>();
        dialogs = &world.system<rm::AlertDialogs>();
        world.system<rm::AdWrapper>();
        modal = &world.system<rm::ModalScreens>();
        probe = world.createObject("Game").addComponent<TouchProbe>();
    }
    void play(const std::string& text) {
        rm::Diagnostics d;
        auto timeline = rm::InputTimeline::parse(text, "timeline", d);
        ASSERT_TRUE(timeline) << d.text();
        world.input().setSource(timeline);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& it : modal->drawList())
            if (!it.text.empty()) out.push_back(it.text);
        return out;
    }
    rm::World world;
    rm::AlertDialogs* dialogs = nullptr;
    rm::ModalScreens* modal = nullptr;
    TouchProbe* probe = nullptr;
};

// Screen pixels (origin bottom left) of the middle of a GUI rectangle on the 1280 x 720 screen.
std::string middle(const rm::Rect& r) {
    return std::to_string(static_cast<int>(r.x + r.width / 2)) + " " + std::to_string(static_cast<int>(720 - (r.y + r.height / 2)));
}

TEST_F(ModalScreensTest, ADialogTakesEveryFingerUntilItLiftsAndATapOnACaptionAnswersIt) {
    auto l = rm::ModalScreens::layoutDialog("Unlock New Weapon", "Watch a Video to unlock this Weapon?", 2, 1280, 720);
    // Finger 1 is down before the dialog opens and lifts while it is open; finger 2 taps "Cancel"
    // and stays down after the dialog has gone; finger 3 comes after.
    play("0f  touch down 1 100 100\n"
         "6f  touch up 1\n"
         "8f  touch down 2 " + middle(l.buttons[1]) + "\n"
         "11f touch up 2\n"
         "13f touch down 3 100 100\n"
         "14f touch up 3\n");
    std::vector<std::string> answers;
    world.run(3);
    dialogs->showMultipleButtonsAlert("Unlock New Weapon", "Watch a Video to unlock this Weapon?", {"Yes", "Cancel"},
                                      [&](const std::string& b) { answers.push_back(b); });
    world.run(5);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(texts(), (std::vector<std::string>{"Unlock New Weapon", "Watch a Video to unlock this Weapon?", "Yes", "Cancel"}));
    world.run(8);
    EXPECT_EQ(answers, (std::vector<std::string>{"Cancel"}));
    EXPECT_TRUE(modal->drawList().empty());
    EXPECT_EQ(probe->seen, (std::map<std::uint64_t, int>{{0, 1}, {1, 1}, {2, 1}, {13, 1}, {14, 1}}));
}

TEST_F(ModalScreensTest, AnAdCoversTheDialogAndItsCloseButtonClosesItOnceTheCountdownHasRun) {
    rm::AdWrapper& ads = world.system<rm::AdWrapper>();
    ads.settings().selfRunning = true;
    ads.settings().loadDelay = {0.1f, 0.1f};
    rm::AdWrapper::start(world, {"ca-inter", "ca-video", ""});
    dialogs->showAlert("Congratulations", "You've unlocked a new Gun! :)", "Ok", [](const std::string&) {});
    world.runSeconds(0.5);
    ASSERT_TRUE(ads.showInterstitial());
    const std::string close = middle(rm::ModalScreens::adCloseButton(1280, 720));
    auto ok = rm::ModalScreens::layoutDialog("Congratulations", "You've unlocked a new Gun! :)", 1, 1280, 720).buttons[0];
    // Frames from the show at 30: the close button during the countdown, the dialog's button
    // under the ad, and the close button once it is there.
    play("60f  touch down 0 " + close + "\n61f touch up 0\n"
         "90f  touch down 0 " + middle(ok) + "\n91f touch up 0\n"
         "400f touch down 0 " + close + "\n401f touch up 0\n");
    world.run(2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Congratulations", "You've unlocked a new Gun! :)", "Ok", "Interstitial ad",
                                                 "Ad unit ca-inter", "Close in 5"}));
    EXPECT_EQ(modal->drawList()[5].kind, GuiItemKind::Box);  // the ad's own screen, after the dialog's five items
    EXPECT_EQ(modal->drawList()[5].rect.width, 1280);
    world.run(360);
    EXPECT_EQ(ads.shownKind(), "interstitial") << "the close button is not there during the countdown";
    ASSERT_NE(dialogs->top(), nullptr) << "the dialog under the ad takes no tap";
    EXPECT_EQ(texts().back(), "Close");
    EXPECT_EQ(modal->drawList().back().kind, GuiItemKind::Button);
    world.run(10);
    EXPECT_EQ(ads.shownKind(), "");
    EXPECT_NE(dialogs->top(), nullptr);
    EXPECT_TRUE(probe->seen.empty());
}

TEST_F(ModalScreensTest, TheMessageIsWrappedToTheBoxAndTheButtonsShareItsWidth) {
    const std::string message = "Please wait a few seconds until a Video has load. You can unlock this Weapon by watching a Video.";
    struct Case {
        int width, height;
        std::size_t buttons;
    };
    for (Case c : {Case{1280, 720, 1}, Case{1280, 720, 3}, Case{320, 480, 2}}) {
        auto l = rm::ModalScreens::layoutDialog("Unlock New Weapon", message, c.buttons, c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.buttons) + " buttons");
        EXPECT_LE(l.box.width, c.width - 40);
        EXPECT_NEAR(l.box.x * 2 + l.box.width, c.width, 1);  // in the middle
        std::string joined;
        for (const auto& line : l.lines) {
            EXPECT_LE(line.size() * 18 * 0.6, l.box.width - 48) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, message);
        EXPECT_GT(l.lines.size(), 1u);
        ASSERT_EQ(l.buttons.size(), c.buttons);
        for (std::size_t i = 0; i < c.buttons; ++i) {
            EXPECT_GE(l.buttons[i].x, l.box.x);
            EXPECT_LE(l.buttons[i].x + l.buttons[i].width, l.box.x + l.box.width);
            EXPECT_LE(l.buttons[i].y + l.buttons[i].height, l.box.y + l.box.height);
            EXPECT_GT(l.buttons[i].y, l.lineRects.back().y);
            if (i > 0) EXPECT_GT(l.buttons[i].x, l.buttons[i - 1].x + l.buttons[i - 1].width);
        }
    }
}

}  // namespace
}  // namespace rmtest
