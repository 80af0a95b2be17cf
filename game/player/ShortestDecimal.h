#pragma once
// Numbers in the player's log lines ("Ouch! Fell 12 units!", "FallDamage60") are written in the
// shortest decimal text that reads back as the same float: 12 -> "12", 11.99 -> "11.99".
#include <charconv>
#include <string>

namespace player {

inline std::string shortestDecimal(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace player
