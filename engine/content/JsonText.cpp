/*
 * Builds JSON text by appending to one string. writeJson walks a jsoncpp value recursively and
 * sends its real numbers through jsonFloat or jsonDouble, which share shortest. jsonAngle stands
 * apart: writeJson cannot tell which numbers are angles, so callers wanting that form must ask for
 * it themselves.
 */
#include "engine/content/JsonText.h"

#include "engine/core/World.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rm {

// The type matters, as the shortest digits differ: 0.1f gives 0.1, but the same value widened to
// double gives 0.10000000149011612.
template <class F>
static std::string shortest(F f) {
    if (std::isnan(f)) return "\"nan\"";
    if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    if (f == 0) return "0";
    char b[40];
    auto r = std::to_chars(b, b + sizeof b, f);
    return std::string(b, r.ptr);
}

std::string jsonFloat(float f) { return shortest(f); }
std::string jsonDouble(double d) { return shortest(d); }

std::string jsonAngle(float degrees) {
    if (!std::isfinite(degrees)) return jsonFloat(degrees);
    // -90 becomes 270. 359.9997 rounds to 360, which fmod turns into 0.
    double r = std::round(static_cast<double>(degrees) * 1000.0) / 1000.0;
    r = std::fmod(r, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 359.9995 || std::fabs(r) < 0.0005) return "0";
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", r);
    // "%.3f" writes a dot, so stripping zeros stops there: 90.000 becomes "90." and then "90", and
    // 45.500 becomes "45.5".
    std::string s(b);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

static void newline(std::string& out, int depth, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth * indent), ' ');
}

// The value starts at the current end of out, with no indentation before it and no newline after
// it; depth sets the indentation of the lines inside.
void writeJson(std::string& out, const Json::Value& v, int depth, int indent) {
    switch (v.type()) {
        case Json::nullValue: out += "null"; return;
        case Json::booleanValue: out += v.asBool() ? "true" : "false"; return;
        case Json::intValue: out += std::to_string(v.asLargestInt()); return;
        case Json::uintValue: out += std::to_string(v.asLargestUInt()); return;
        case Json::realValue: {
            // Most of what subsystems put here are floats widened to double: write them as floats.
            double d = v.asDouble();
            float f = static_cast<float>(d);
            out += static_cast<double>(f) == d ? jsonFloat(f) : jsonDouble(d);
            return;
        }
        case Json::stringValue: out += jsonString(v.asString()); return;
        case Json::arrayValue: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            // A list of plain values stays on one line, as in [1, 2, 3]; a single nested list or
            // object puts every element on its own line.
            bool flat = true;
            for (auto& e : v) flat = flat && !e.isArray() && !e.isObject();
            out += '[';
            for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
                if (i) out += flat ? ", " : ",";
                if (!flat) newline(out, depth + 1, indent);
                writeJson(out, v[i], depth + 1, indent);
            }
            if (!flat) newline(out, depth, indent);
            out += ']';
            return;
        }
        case Json::objectValue: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(out, depth + 1, indent);
                out += jsonString(it.name()) + ": ";
                writeJson(out, *it, depth + 1, indent);
            }
            newline(out, depth, indent);
            out += '}';
            return;
        }
    }
}

}  // namespace rm
