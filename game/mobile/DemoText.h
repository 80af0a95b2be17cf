#pragma once
// How the demo pilot, its stages and its tour write to the log: numbers with a fixed count of
// decimals, and lines stamped with the game time they happen at ("[12.35] uses Door").
#include "engine/core/Log.h"
#include "engine/core/TextLine.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace demo {

inline std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

inline void say(double gameTime, std::string_view text) {
    rm::log().info(rm::TextLine() << '[' << rm::TextLine::Fixed{gameTime, 2} << "] " << text);
}

}  // namespace demo
