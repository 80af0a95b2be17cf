#pragma once
// What an animation state does at the end of its clip.
//   Default       the clip's own mode, else the animation's default, else Once;
//   Once          stops at the end (and rewinds), so it reports not playing;
//   Loop          starts over;
//   PingPong      runs back and forth;
//   ClampForever  holds the last frame and goes on playing.
#include "engine/core/Value.h"

namespace rm {
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
}  // namespace rm

RM_ENUM(rm::WrapMode, "Default", "Once", "Loop", "PingPong", "ClampForever")
