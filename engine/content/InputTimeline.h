#pragma once
// Scripted input for headless runs: a text file of events, one a line, each at a game time or a
// frame number (see docs/input-timeline.md):
//
//   0.5s  touch down 0 640 360
//   90f   key down space
//   2s    axis Horizontal -1
//   3s    orientation landscape-left
//
// Controls go to rm::Input; screen size, orientation, gyroscope, dialog answers and ad-network
// events are posted as ExternalEvents for the subsystems that read them.
#include "engine/content/Diagnostics.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rm {

struct TimelineEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, Axis, ButtonDown, ButtonUp, KeyDown, KeyUp,
                      MouseDown, MouseUp, MouseMove, MouseMotion, Scroll, External };
    int line = 0;
    bool byFrame = false;
    std::uint64_t frame = 0;  // when byFrame
    double time = 0;          // game seconds otherwise
    Kind kind = Kind::External;
    int id = 0;               // finger or mouse button
    Vec2 position{0.0f};      // touches and mouse moves: pixels, origin bottom left; motion: delta
    bool hasPosition = false;
    float value = 0;          // axis value, scroll amount
    std::string name;         // axis, button or key
    ExternalEvent external;

    void apply(Input& input) const;
};

class InputTimeline : public InputSource {
public:
    // Null when any line is malformed; every bad line is reported as file:line:col.
    static std::shared_ptr<InputTimeline> parse(const std::string& text, const std::string& fileName, Diagnostics& out);
    // As parse; `unreadable` is set when the file cannot be read at all.
    static std::shared_ptr<InputTimeline> load(const std::string& path, Diagnostics& out, bool* unreadable = nullptr);

    // Applies, in file order, every event whose frame or time has come and that has not run yet.
    void feed(Input& input, std::uint64_t frame, double time) override;

    const std::vector<TimelineEvent>& events() const { return events_; }
    std::size_t remaining() const { return events_.size() - done_; }

private:
    std::vector<TimelineEvent> events_;  // file order
    std::vector<std::size_t> byFrame_, byTime_;  // indices, each sorted by when (stable)
    std::size_t nextFrame_ = 0, nextTime_ = 0, done_ = 0;
};

}  // namespace rm
