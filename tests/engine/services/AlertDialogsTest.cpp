// Alert dialogs answered by the timeline: once per dialog, the top one first, a wrong caption
// refused, an early answer kept for the next dialog, an unanswered one left open and reported.
#include "engine/core/World.h"
#include "engine/services/AlertDialogs.h"
#include "support/EventTimeline.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

class AlertDialogsTest : public ::testing::Test {
protected:
    AlertDialogsTest() : timeline(rmtest::EventTimeline::on(world)) {
        // Keeps only dialog events and leaves out frame and time, so the expected strings don't
        // depend on when an event happened. Values are in JSON form, hence the quotes, and each
        // field ends with a blank, hence the one at the end of an expected line.
        world.setTraceSink([this](const std::string& kind, const std::vector<TraceField>& fields) {
            if (kind != "dialog") return;
            std::string line;
            for (auto& f : fields)
                if (f.key != "frame" && f.key != "time") line += f.key + "=" + f.json + " ";
            trace.push_back(line);
        });
    }
    // The completion captures the fixture and notes the caption it was called with, so pressed
    // shows both which buttons were answered and in what order.
    AlertDialogs::Completion record() {
        return [this](const std::string& b) { pressed.push_back(b); };
    }
    World world;
    std::shared_ptr<rmtest::EventTimeline> timeline;
    std::vector<std::string> pressed, trace;
};

TEST_F(AlertDialogsTest, TheTimelineAnswersTheTopDialogOnceAndAWrongCaptionLeavesItOpen) {
    AlertDialogs& d = AlertDialogs::of(world);
    d.showMultipleButtonsAlert("Unlock New Weapon", "Watch?", {"Yes", "Cancel"}, record());
    d.showAlert("Congratulations", "Done", "Ok", record());
    timeline->at(1, "dialog", {"Yes"});  // the top one has no "Yes"
    timeline->at(2, "dialog", {"Ok"});
    timeline->at(3, "dialog", {"Cancel"});
    LogCapture logs;
    // Frames 0 and 1 deliver only "Yes". The dialog underneath does have that button, but an
    // answer goes to the top dialog alone, so both stay open.
    world.run(2);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(d.open().size(), 2u);
    EXPECT_TRUE(logs.contains("Alert dialog \"Congratulations\" has no button \"Yes\" (its buttons: Ok); it stays open"));
    // Frame 2 closes the top dialog with "Ok", which uncovers the first one in time for the
    // "Cancel" of frame 3.
    world.run(2);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Ok", "Cancel"}));
    EXPECT_TRUE(d.open().empty());
    EXPECT_FALSE(d.press("Ok"));  // nothing left to press
}

TEST_F(AlertDialogsTest, AnEarlyAnswerWaitsForTheNextDialogAndAnUnansweredOneIsReported) {
    AlertDialogs& d = AlertDialogs::of(world);
    timeline->at(0, "dialog", {"Ok"});
    // The answer arrives in frame 0 with no dialog open and is still held three frames later.
    world.run(3);
    EXPECT_EQ(d.waitingAnswers().size(), 1u);
    d.showAlert("Video loaded for Unlock", "Ready", "Ok", record());
    EXPECT_TRUE(pressed.empty());  // not on screen before the next frame
    world.step();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Ok"}));

    d.showAlert("Congratulations", "Done", "Ok", record());
    world.run(5);
    // The end of the run is what reports the dialog left open, so this call must come before the
    // trace is read.
    d.runEnded();
    EXPECT_EQ(trace.back(), "event=\"still open\" title=\"Congratulations\" ");
    // The first trace line dates from frame 0, when the early answer was put aside.
    EXPECT_EQ(trace.front(), "event=\"answer waiting\" button=\"Ok\" ");
}

TEST_F(AlertDialogsTest, ACompletionMayOpenTheNextDialog) {
    AlertDialogs& d = AlertDialogs::of(world);
    // The second dialog is opened from inside the completion of the first, while the press is
    // still being handled, so the list of open dialogs must tolerate changes at that point.
    d.showAlert("First", "", "Next", [&](const std::string&) { d.showAlert("Second", "", "Ok", record()); });
    timeline->at(1, "dialog", {"Next"});
    timeline->at(1, "dialog", {"Ok"});  // too early for the second: it waits a frame
    // In frame 1 "Next" closes the first dialog and opens the second. The "Ok" of that same frame
    // is kept and reaches the second one in the following step.
    world.run(2);
    ASSERT_EQ(d.open().size(), 1u);
    EXPECT_EQ(d.top()->title, "Second");
    world.step();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Ok"}));
}

TEST_F(AlertDialogsTest, ADialogWithoutButtonsIsRefused) {
    LogCapture logs;
    // An empty button list would leave a dialog that nobody could close, so it is turned away with
    // a log line and its completion stays uncalled.
    AlertDialogs::of(world).showMultipleButtonsAlert("Nothing", "", {}, record());
    EXPECT_TRUE(AlertDialogs::of(world).open().empty());
    EXPECT_TRUE(logs.contains("has no button; it is not shown"));
}

}  // namespace
