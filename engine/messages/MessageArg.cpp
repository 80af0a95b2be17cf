/*
 * Turns a message's argument into short readable text by visiting its variant, with one overload
 * for each alternative it can hold.
 */
#include "engine/messages/MessageArg.h"

#include "engine/core/Math.h"

#include <cstdio>

namespace rm {

std::string MessageArg::describe() const {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const {
            // Six significant digits at most, so 0.1f reads as 0.1 although it is widened to
            // double; the longest result fits easily in 32 chars.
            char b[32];
            std::snprintf(b, sizeof b, "%g", static_cast<double>(f));
            return b;
        }
        std::string operator()(const std::vector<int>& v) const {
            std::string s = "[";
            for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
            return s + "]";
        }
        std::string operator()(Vec3 v) const { return math::toString(v); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Notification*) const { return "notification"; }
    };
    return std::visit(V{}, v);
}

}  // namespace rm
