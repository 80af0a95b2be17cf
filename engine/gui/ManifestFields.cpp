/*
 * Copies typed values out of JSON manifest entries and collects a problem for each one that
 * doesn't fit. The readers share one pattern: an absent key returns at once, a bad value adds a
 * problem under prefix + key, and only an accepted value reaches `out`, so a default the caller
 * put there survives both cases. They call isMember() straight away and so need an object or null
 * as the entry, whereas checkKeys() simply returns for anything but an object.
 */
#include "engine/gui/ManifestFields.h"

#include "engine/core/ClassInfo.h"

#include <cmath>
#include <sstream>

namespace rm::manifest {

namespace {
// Stream formatting keeps messages short: 0.5 gives "0.5", where std::to_string would give
// "0.500000".
std::string numberText(float v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

void problem(std::vector<AssetProblem>& problems, const std::string& prefix, const std::string& key, std::string msg) {
    problems.push_back({prefix + key, std::move(msg)});
}
}  // namespace

void checkKeys(const Json::Value& entry, const std::vector<std::string>& known, const std::string& prefix,
               std::vector<AssetProblem>& problems) {
    if (!entry.isObject()) return;
    // The loop carries on after a mismatch, so two unknown keys give two problems.
    for (const auto& key : entry.getMemberNames()) {
        bool found = false;
        for (const auto& k : known) found = found || k == key;
        if (found) continue;
        std::string near = nearestName(key, known);
        problem(problems, prefix, key, "unknown key '" + key + "'" + (near.empty() ? "" : " (did you mean '" + near + "'?)"));
    }
}

void readInt(const Json::Value& entry, const char* key, int min, int& out, const std::string& prefix,
             std::vector<AssetProblem>& problems) {
    if (!entry.isMember(key)) return;
    const Json::Value& v = entry[key];
    // isInt() also accepts a real without a fraction, so 12.0 reads as 12 while 12.5 is refused.
    // It has to come before asInt(), which throws on values outside the int range.
    if (!v.isNumeric() || !v.isInt() || v.asInt() < min) {
        problem(problems, prefix, key, "expected a whole number of at least " + std::to_string(min));
        return;
    }
    out = v.asInt();
}

void readFloat(const Json::Value& entry, const char* key, float min, float& out, const std::string& prefix,
               std::vector<AssetProblem>& problems) {
    if (!entry.isMember(key)) return;
    const Json::Value& v = entry[key];
    // Finiteness is tested on the float, the type that gets stored: 1e39 fits a double but becomes
    // infinite here and is refused.
    if (!v.isNumeric() || !std::isfinite(v.asFloat()) || v.asDouble() < min) {
        problem(problems, prefix, key, "expected a number of at least " + numberText(min));
        return;
    }
    out = v.asFloat();
}

void readBool(const Json::Value& entry, const char* key, bool& out, const std::string& prefix,
              std::vector<AssetProblem>& problems) {
    if (!entry.isMember(key)) return;
    if (!entry[key].isBool()) {
        problem(problems, prefix, key, "expected true or false");
        return;
    }
    out = entry[key].asBool();
}

void readString(const Json::Value& entry, const char* key, std::string& out, const std::string& prefix,
                std::vector<AssetProblem>& problems) {
    if (!entry.isMember(key)) return;
    if (!entry[key].isString()) {
        problem(problems, prefix, key, "expected a string");
        return;
    }
    out = entry[key].asString();
}

void readColor(const Json::Value& entry, const char* key, Color& out, const std::string& prefix,
               std::vector<AssetProblem>& problems) {
    if (!entry.isMember(key)) return;
    const Json::Value& v = entry[key];
    bool ok = v.isArray() && (v.size() == 3 || v.size() == 4);
    // Alpha starts at 1, so [1, 0.5, 0] becomes {1, 0.5, 0, 1}. Parts gather here first, so a bad
    // third part leaves `out` untouched; the size check above keeps the index below 4.
    float c[4] = {1, 1, 1, 1};
    for (Json::ArrayIndex i = 0; ok && i < v.size(); ++i) {
        ok = v[i].isNumeric() && v[i].asDouble() >= 0 && v[i].asDouble() <= 1;
        if (ok) c[i] = v[i].asFloat();
    }
    if (!ok) {
        problem(problems, prefix, key, "expected a colour [r, g, b] or [r, g, b, a] with parts from 0 to 1");
        return;
    }
    out = {c[0], c[1], c[2], c[3]};
}

// The match is exact, including case, and the result is the position in `names`, so the order of
// that list must agree with the numbering the caller expects. With names {"a", "b"}, "b" gives 1.
void readChoice(const Json::Value& entry, const char* key, const std::vector<std::string>& names, int& out,
                const std::string& prefix, std::vector<AssetProblem>& problems) {
    if (!entry.isMember(key)) return;
    const Json::Value& v = entry[key];
    if (v.isString())
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == v.asString()) {
                out = static_cast<int>(i);
                return;
            }
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
    // Only a string can resemble a name, so a number or other type gets the list without a
    // suggestion.
    std::string near = v.isString() ? nearestName(v.asString(), names) : std::string();
    problem(problems, prefix, key, "expected one of " + list + (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
}

}  // namespace rm::manifest
