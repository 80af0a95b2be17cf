/*
 * Converts JSON values from content files into typed field values, reporting each mismatch with
 * the place it was found. The general reader switches on the field's kind and hands numbers,
 * vectors, rotations and layers to the smaller readers, which report their own errors. References
 * to objects are not resolved here: the reader stores an empty reference and passes the JSON back
 * for the caller to resolve. A failed read leaves the output as it was.
 */
#include "engine/content/FieldValues.h"

#include <cmath>
#include <cstdio>

namespace rm::content {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string Where::text() const {
    // A ready-made text wins; otherwise the enclosing places are written first, by recursion. With
    // an outer text of `object "Door"`, the name speed without a label adds `: "speed"`, while the
    // label component with the name Mover adds `, component "Mover"`.
    if (text_) return *text_;
    std::string s = outer ? outer->text() : std::string();
    if (!label) return s + (s.empty() ? "" : ": ") + inQuotes(name);
    return s + (s.empty() ? "" : ", ") + label + " " + inQuotes(name);
}

std::string describeJson(const Json::Value& j) {
    switch (j.type()) {
        case Json::nullValue: return "null";
        case Json::booleanValue: return j.asBool() ? "true" : "false";
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue: {
            char b[40];
            // Nine significant digits are enough to tell any two floats apart.
            std::snprintf(b, sizeof b, "%.9g", j.asDouble());
            return std::string("the number ") + b;
        }
        case Json::stringValue: {
            std::string s = j.asString();
            // 37 bytes plus the three dots keep the quoted part at 40.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "the string " + inQuotes(s);
        }
        case Json::arrayValue: return "a list of " + std::to_string(j.size()) + (j.size() == 1 ? " value" : " values");
        case Json::objectValue: return "an object";
    }
    return "a value";
}

// Looks through nested lists, so a list of lists of objects counts as a reference too.
bool isReference(const FieldType& t) {
    if (t.kind == FieldKind::Object || t.kind == FieldKind::Component) return true;
    return t.kind == FieldKind::List && t.element && isReference(*t.element);
}

static std::string expected(const std::string& what, const Json::Value& j) {
    return "expected " + what + ", got " + describeJson(j);
}

bool ValueReader::readFloat(const Where& where, const Json::Value& j, float& out) const {
    if (j.isNumeric()) {
        double d = j.asDouble();
        float f = static_cast<float>(d);
        // Checked after narrowing, because 1e39 is a finite double but becomes infinity as a
        // float.
        if (!std::isfinite(f)) {
            error(j, where, "the number is out of range");
            return false;
        }
        out = f;
        return true;
    }
    // A string never stands for a number: "nan" and "inf" are how a dump shows a value gone bad,
    // and loading one would carry the fault into the next run.
    error(j, where, expected("a number", j));
    return false;
}

namespace {
// `what` (or the type's own words) says what was expected; it is only put together for an error.
bool readNumbers(const ValueReader& r, const Where& where, const Json::Value& j, unsigned lo, unsigned hi,
                 const char* what, float* dst, const FieldType* type = nullptr) {
    if (!j.isArray() || j.size() < lo || j.size() > hi) {
        r.error(j, where, expected(type ? type->describe() : std::string(what), j));
        return false;
    }
    bool ok = true;
    // readFloat stands before `&& ok` so that it runs for each element and every bad number gets
    // its own error.
    for (Json::ArrayIndex i = 0; i < j.size(); ++i) ok = r.readFloat(where, j[i], dst[i]) && ok;
    return ok;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ValueReader::readVec3(const Where& where, const Json::Value& j, Vec3& out) const {
    float f[3] = {0, 0, 0};
    if (!readNumbers(*this, where, j, 3, 3, "a vector [x, y, z]", f)) return false;
    out = Vec3(f[0], f[1], f[2]);
    return true;
}

bool ValueReader::readEuler(const Where& where, const Json::Value& j, Quat& out) const {
    float f[3] = {0, 0, 0};
    if (!readNumbers(*this, where, j, 3, 3, "Euler angles [x, y, z] in degrees", f)) return false;
    // The file holds angles in degrees while the field holds a quaternion, so the conversion
    // happens here and `out` is set only once all three numbers are good.
    out = math::euler(Vec3(f[0], f[1], f[2]));
    return true;
}

bool ValueReader::readLayer(const Where& where, const Json::Value& j, int& out) const {
    if (j.isInt()) {
        int l = j.asInt();
        // The range matches the 32 bits of a layer mask; the mask reader shifts 1u by this number,
        // and a shift of 32 or more would be undefined.
        if (l < 0 || l > 31) {
            error(j, where, "layer " + std::to_string(l) + " is outside 0..31");
            return false;
        }
        out = l;
        return true;
    }
    if (j.isString()) {
        auto it = layers.find(j.asString());
        if (it != layers.end()) return out = it->second, true;
        // The list of names is built only on failure, to offer a close spelling; the hint is left
        // out when nearestName returns an empty string.
        std::vector<std::string> names;
        for (auto& [n, l] : layers) names.push_back(n);
        std::string near = nearestName(j.asString(), names);
        error(j, where, "unknown layer " + inQuotes(j.asString()) + (near.empty() ? "" : " (did you mean " + inQuotes(near) + "?)"));
        return false;
    }
    error(j, where, expected("a layer number 0..31 or a layer name", j));
    return false;
}

// On false at least one error has been reported. `refs` receives the references met, each with its
// list index, or -1 for a field that is a single reference. The stored pointers lead into `j`, so
// the JSON must outlive them. Inside the switch, `break` means the JSON has the wrong shape and
// leads to the general error at the end.
bool ValueReader::read(const Where& where, const Json::Value& j, const FieldType& t, Value& out,
                       std::vector<std::pair<int, const Json::Value*>>& refs) const {
    switch (t.kind) {
        case FieldKind::Bool:
            if (!j.isBool()) break;
            out = j.asBool();
            return true;
        case FieldKind::Int:
            if (!j.isInt()) {
                // 3000000000 is whole but too large for an int, so it gets its own message; 2.5
                // falls through to the general one.
                if (j.isNumeric() && std::floor(j.asDouble()) == j.asDouble()) {
                    error(j, where, "the number is out of range for a whole number");
                    return false;
                }
                break;
            }
            out = j.asInt();
            return true;
        case FieldKind::Float: {
            float f;
            if (!readFloat(where, j, f)) return false;
            out = f;
            return true;
        }
        case FieldKind::String:
            if (!j.isString()) break;
            out = j.asString();
            return true;
        case FieldKind::Vec2: {
            float f[2];
            if (!readNumbers(*this, where, j, 2, 2, nullptr, f, &t)) return false;
            out = Vec2(f[0], f[1]);
            return true;
        }
        case FieldKind::Vec3: {
            Vec3 v;
            if (!readVec3(where, j, v)) return false;
            out = v;
            return true;
        }
        case FieldKind::Quat: {
            Quat q;
            if (!readEuler(where, j, q)) return false;
            out = q;
            return true;
        }
        case FieldKind::Color: {
            if (j.isString()) {
                // "#rrggbb" or "#rrggbbaa"
                std::string s = j.asString();
                if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                    // Alpha starts at 1 and stays there for the six-digit form.
                    float c[4] = {1, 1, 1, 1};
                    bool ok = true;
                    // Each step reads the two digits after position i: "#ff8000" gives 255/255 =
                    // 1, then 128/255, about 0.502, then 0. The condition stops at i = 6 for seven
                    // characters and at i = 8 for nine.
                    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                        if (hi < 0 || lo < 0) ok = false;
                        else c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
                    }
                    if (ok) {
                        out = Color{c[0], c[1], c[2], c[3]};
                        return true;
                    }
                }
                error(j, where, expected(t.describe() + " or \"#rrggbb\"", j));
                return false;
            }
            // Three or four numbers are allowed; with three, the preset alpha of 1 remains.
            float c[4] = {1, 1, 1, 1};
            if (!readNumbers(*this, where, j, 3, 4, nullptr, c, &t)) return false;
            out = Color{c[0], c[1], c[2], c[3]};
            return true;
        }
        case FieldKind::Rect: {
            float f[4];
            if (!readNumbers(*this, where, j, 4, 4, nullptr, f, &t)) return false;
            out = Rect{f[0], f[1], f[2], f[3]};
            return true;
        }
        case FieldKind::Enum: {
            const EnumInfo* info = t.enumInfo;
            if (!info) break;
            if (j.isString()) {
                int v = info->find(j.asString());
                if (v >= 0) return out = EnumValue{v}, true;
                std::string near = nearestName(j.asString(), info->values);
                error(j, where, expected(t.describe(), j) + (near.empty() ? "" : " (did you mean " + inQuotes(near) + "?)"));
                return false;
            }
            // A number is taken as an index into the names, so with three values 0 to 2 pass and 3
            // goes to the general error.
            if (j.isInt() && j.asInt() >= 0 && j.asInt() < static_cast<int>(info->values.size())) {
                out = EnumValue{j.asInt()};
                return true;
            }
            break;
        }
        case FieldKind::LayerMask: {
            if (!j.isArray()) break;
            LayerMask m;
            bool ok = true;
            for (Json::ArrayIndex i = 0; i < j.size(); ++i) {
                int l = 0;
                // Entries may be numbers or layer names; [0, 3] adds bits 0 and 3. A bad entry
                // does not stop the loop, so the others are still checked, but the mask is then
                // not stored.
                if (readLayer(where, j[i], l)) m.bits |= 1u << l;
                else ok = false;
            }
            if (ok) out = m;
            return ok;
        }
        case FieldKind::Object:
        case FieldKind::Component:
            out = ObjectRef();
            // Any JSON shape is accepted at this point; whether it names something real is for
            // whoever works through `refs`.
            refs.emplace_back(-1, &j);
            return true;
        case FieldKind::Asset: {
            // null is a valid way to say no asset. The cast gives it the asset pointer type, so
            // the value is stored as an asset that is absent.
            if (j.isNull()) return out = static_cast<const Asset*>(nullptr), true;
            if (!j.isString()) break;
            std::string why;
            const Asset* a = findAsset(t.assetKind ? t.assetKind : "", j.asString(), why);
            if (!a) {
                error(j, where, why);
                return false;
            }
            out = a;
            return true;
        }
        case FieldKind::List: {
            if (!j.isArray() || !t.element) break;
            const FieldType& e = *t.element;
            bool refElements = e.kind == FieldKind::Object || e.kind == FieldKind::Component;
            // An entry in `refs` carries one list index, which cannot say where in a nested list a
            // reference belongs.
            if (!refElements && isReference(e)) {
                error(j, where, "lists of lists of references cannot be read from a scene");
                return false;
            }
            ValueList list(j.size());
            bool ok = true;
            // Needed only for the recursive call: element types holding references were dealt with
            // above, so nothing is added to it.
            std::vector<std::pair<int, const Json::Value*>> inner;
            for (Json::ArrayIndex i = 0; i < j.size(); ++i) {
                if (refElements) {
                    list[i] = ObjectRef();
                    // In a list of three objects the entries carry 0, 1 and 2, matching the empty
                    // slots left in `list`.
                    refs.emplace_back(static_cast<int>(i), &j[i]);
                    continue;
                }
                // Reading goes on after a bad element to report them all, but the list is stored
                // only if every element was good.
                ok = read(where, j[i], e, list[i], inner) && ok;
            }
            if (ok) out = std::move(list);
            return ok;
        }
    }
    error(j, where, expected(t.describe(), j));
    return false;
}

}  // namespace rm::content
