/*
 * Feeds scripted input to an Input object frame by frame and checks what a game would see. A text
 * of timed lines is parsed into a timeline, the timeline becomes the Input's source, and a small
 * driver begins one frame after another, so a test must step once before it reads frame 0.
 * Controls are read through the Input's getters, device events through its list for the current
 * frame. A text with any bad line gives no timeline, and its errors are compared word for word.
 */
#include "engine/content/InputTimeline.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// The fixed name "in.txt" is what the expected diagnostics begin with. The result is null when the
// text has errors, which are then in d.
std::shared_ptr<InputTimeline> parse(const std::string& text, Diagnostics& d) { return InputTimeline::parse(text, "in.txt", d); }

// Steps the timeline through frames of 1/10 s, as the world's frame loop does.
struct Driver {
    Input input;
    std::uint64_t frame = 0;
    // The frame is begun with its number before the count goes up, so the first step is frame 0 at
    // 0.0 s and the fourth is frame 3 at 0.3 s.
    void step() {
        input.beginFrame(frame, static_cast<double>(frame) * 0.1);
        ++frame;
    }
};

}  // namespace

TEST(InputTimeline, ControlsArriveInTheirFrames) {
    Diagnostics d;
    // The lines are deliberately out of time order, mix seconds with frame numbers, and name one
    // key both as "left shift" and as LeftShift. The timeline has to sort them into frames: 0.2s
    // and 2f both fall in frame 2.
    auto tl = parse(R"(# a tap, a key, an axis and the mouse
0.2s touch down 3 100 50
3f   touch move 3 120 60      # same frame as 0.3s
0.4s touch up 3
0.1s key down "left shift"
2f   key up LeftShift
0s   axis Horizontal -0.5
1f   button down Fire1
0.2s button up Fire1
0.1s mouse move 640 360
0.1s mouse down 1
0.2s mouse motion 5 -3
0.2s scroll 2
)",
                    d);
    ASSERT_TRUE(tl) << d.text();
    Driver dr;
    dr.input.setSource(tl);
    dr.step();  // frame 0, 0.0 s
    EXPECT_FLOAT_EQ(dr.input.getAxis("Horizontal"), -0.5f);
    // The touch is the first line of the text but is due at 0.2 s, so it must not show yet.
    EXPECT_EQ(dr.input.touchCount(), 0);
    dr.step();  // frame 1, 0.1 s
    EXPECT_TRUE(dr.input.getKeyDown("left shift"));
    EXPECT_TRUE(dr.input.getButtonDown("Fire1"));
    EXPECT_TRUE(dr.input.getMouseButtonDown(1));
    EXPECT_EQ(dr.input.mousePosition(), Vec2(640, 360));
    dr.step();  // frame 2, 0.2 s
    EXPECT_TRUE(dr.input.getKeyUp(KeyCode::LeftShift));
    EXPECT_TRUE(dr.input.getButtonUp("Fire1"));
    ASSERT_EQ(dr.input.touchCount(), 1);
    EXPECT_EQ(dr.input.getTouch(0).phase, TouchPhase::Began);
    // The id is the one written in the script, not the touch's index, which is 0.
    EXPECT_EQ(dr.input.getTouch(0).fingerId, 3);
    EXPECT_FLOAT_EQ(dr.input.getAxis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(dr.input.getAxis("Mouse Y"), -3);
    EXPECT_FLOAT_EQ(dr.input.getAxis("Mouse ScrollWheel"), 2);
    dr.step();  // frame 3
    EXPECT_EQ(dr.input.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(dr.input.getTouch(0).position, Vec2(120, 60));
    dr.step();  // frame 4
    EXPECT_EQ(dr.input.getTouch(0).phase, TouchPhase::Ended);
    // Five steps have used up the script, down to the touch's end at 0.4 s.
    EXPECT_EQ(tl->remaining(), 0u);
}

TEST(InputTimeline, DeviceEventsArePostedForTheSubsystems) {
    Diagnostics d;
    auto tl = parse(R"(0f screen 800 600
0f orientation landscape-left
0f gyroscope absent
0f cameras "rear:Back Camera" front:Selfie
0f camera-picture "Back Camera" 640 480 90 false
0f gyro 0 0 0 1
0f gyro euler 0 90 0
0f dialog "Yes, please"
0f ad interstitial loaded
0f ad rewarded loaded
1f ad rewarded completed
)",
                    d);
    ASSERT_TRUE(tl) << d.text();
    Driver dr;
    dr.input.setSource(tl);
    dr.step();
    auto& e = dr.input.events();
    // Ten of the eleven lines are due in frame 0; the last one waits for frame 1. Events keep the
    // order of the text, which the indices below rely on.
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].kind, "screen");
    EXPECT_EQ(e[0].args, (std::vector<std::string>{"800", "600"}));
    EXPECT_EQ(e[1].args, (std::vector<std::string>{"LandscapeLeft"}));  // the device's own name
    EXPECT_EQ(e[2].args, (std::vector<std::string>{"absent"}));
    // The quotes of the script are gone, and the space inside them did not split the argument.
    EXPECT_EQ(e[3].args, (std::vector<std::string>{"rear:Back Camera", "front:Selfie"}));
    EXPECT_EQ(e[4].args, (std::vector<std::string>{"Back Camera", "640", "480", "90", "false"}));
    EXPECT_EQ(e[5].args, (std::vector<std::string>{"0", "0", "0", "1"}));
    EXPECT_EQ(e[6].kind, "gyro");
    // The Euler form arrives as a quaternion, like the line before it. A turn of 90 degrees about
    // Y has y = sin(45 degrees), about 0.7071068, and the nine digits are enough to carry a float
    // exactly.
    EXPECT_EQ(e[6].args[1], "0.707106829");
    EXPECT_EQ(e[7].args, (std::vector<std::string>{"Yes, please"}));
    EXPECT_EQ(e[9].args, (std::vector<std::string>{"rewarded", "loaded"}));
    dr.step();
    // The list holds the current frame's events only; the ten of frame 0 are gone.
    ASSERT_EQ(dr.input.events().size(), 1u);
    EXPECT_EQ(dr.input.events()[0].args, (std::vector<std::string>{"rewarded", "completed"}));
}

TEST(InputTimeline, ReportsEveryMalformedLineAtItsWord) {
    // Each expected text starts with line and column. The column is that of the faulty word, or
    // one past the end when a word is missing: "1s" alone is two characters long and is reported
    // at column 3.
    const std::pair<const char*, const char*> cases[] = {
        {"1.5 touch down 0 1 2", R"(1:1: error: expected a time like 1.5s or a frame like 90f, got "1.5")"},
        {"-1s key down a", "1:1: error: the time is before the start of the run"},
        {"2.5f key down a", R"(1:1: error: expected a time like 1.5s or a frame like 90f, got "2.5")"},
        {"1s", "1:3: error: expected an event after the time"},
        {"1s tuch down 0 1 2", R"(1:4: error: unknown event "tuch" (did you mean "touch"?))"},
        {"1s touch press 0 1 2", R"(1:10: error: unknown touch phase "press")"},
        {"1s touch down 0 10", "1:17: error: expected both X and Y"},
        {"1s touch down 0", "1:16: error: expected X and Y pixels after the finger"},
        {"1s touch down x 1 2", R"(1:15: error: expected a finger id, a whole number 0 or more, got "x")"},
        {"1s axis Horizontal 2", "1:20: error: an axis value is from -1 to 1, got 2"},
        {"1s axis \"Mouse X\" 1e39", "1:19: error: a mouse axis value is too large, got 1e39"},
        {"1s axis Horizontal", "1:19: error: expected: axis NAME VALUE"},
        {"1s key down spcae", R"(1:13: error: unknown key "spcae" (did you mean "space"?))"},
        {"1s mouse down 9", R"(1:15: error: expected a mouse button 0..7, got "9")"},
        {"1s screen 800", "1:14: error: expected: screen WIDTH HEIGHT"},
        {"1s orientation sideways", R"(1:16: error: unknown orientation "sideways")"},
        {"1s cameras rear:Back side", R"(1:22: error: expected a camera as rear:NAME or front:NAME, got "side")"},
        {"1s gyro 0 0 0 2", "1:9: error: the attitude X Y Z W must be a unit quaternion"},
        {"1s dialog \"Yes", "1:11: error: unclosed quote"},
        {"1s ad banner loaded", R"(1:7: error: unknown ad kind "banner")"},
        {"1s ad interstitial completed", R"(1:20: error: unknown ad event "completed")"},
        {"1s ad network loaded", R"(1:15: error: unknown ad event "loaded")"},
        {"1s scroll 1 2", "1:13: error: expected: scroll AMOUNT"},
    };
    for (auto& [line, expected] : cases) {
        Diagnostics d;
        EXPECT_EQ(parse(std::string("\n") + line, d), nullptr) << line;
        std::string want = std::string(expected);
        want.replace(0, 1, "2");  // the case sits on the second line
        EXPECT_EQ(d.text(), "in.txt:" + want + "\n") << line;
    }
    // All bad lines of a file, not just the first.
    Diagnostics d;
    EXPECT_EQ(parse("1s key down a\nx\n\n2s jump\n", d), nullptr);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].line, 2);
    EXPECT_EQ(d[1].line, 4);
}
