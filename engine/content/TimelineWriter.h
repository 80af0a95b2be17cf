#pragma once
// Writes input events in the timeline format that InputTimeline reads back (see
// docs/input-timeline.md), so a recorded play replays event for event: numbers are written with
// enough digits to come back as the same float.
#include "engine/content/InputTimeline.h"

#include <string>

namespace rm {

// The event part of a line, without its time: `touch down 0 640 360`, `key down "left shift"`.
std::string timelineEventText(const TimelineEvent& e);
// A whole line at frame `frame`: `120f touch down 0 640 360`.
std::string timelineLine(std::uint64_t frame, const TimelineEvent& e);

}  // namespace rm
