#pragma once
// Reading one JSON value as a field's declared type: numbers, vectors, colours, strings, enumeration
// names, layer masks, asset names and lists of these. Object references are only marked here; the
// loader resolves them once it knows the whole tree.
#include "engine/content/JsonSource.h"
#include "engine/core/ClassInfo.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rm::content {

using LayerTable = std::map<std::string, int, std::less<>>;

// Where a value sits (template "zombie", object "Zombie/Head", component "TestProp", field "count"),
// put into words only when there is an error to say: a scene of ten thousand objects reads without
// building ten thousand descriptions.
struct Where {
    const Where* outer = nullptr;
    const char* label = nullptr;  // "object", "component", "field", ...; null: a key ("object "a": "position"")
    std::string_view name;
    const std::string* text_ = nullptr;  // already in words

    Where() = default;
    Where(const std::string& words) : text_(&words) {}
    Where(const Where* outer, const char* label, std::string_view name) : outer(outer), label(label), name(name) {}
    std::string text() const;
};
// Finds an asset of a kind by name; on failure fills `why` ("unknown AudioClip "x" (did you mean ...)").
using AssetFinder = std::function<const Asset*(std::string_view kind, std::string_view name, std::string& why)>;

struct ValueReader {
    const JsonSource& src;
    Diagnostics& out;
    const LayerTable& layers;
    const AssetFinder& findAsset;

    // Reads `j` as type `t`. References (objects, components) become empty placeholders listed in
    // `refs` as (list element or -1, JSON value). Errors name `where` and what was expected.
    bool read(const Where& where, const Json::Value& j, const FieldType& t, Value& out,
              std::vector<std::pair<int, const Json::Value*>>& refs) const;

    bool readFloat(const Where& where, const Json::Value& j, float& out) const;
    bool readVec3(const Where& where, const Json::Value& j, Vec3& out) const;
    bool readEuler(const Where& where, const Json::Value& j, Quat& out) const;
    bool readLayer(const Where& where, const Json::Value& j, int& out) const;

    void error(const Json::Value& j, const Where& where, const std::string& message) const {
        src.error(out, j, where.text() + ": " + message);
    }
};

bool isReference(const FieldType& t);
// "a string "abc"", "the number 2.5", "a list of 3 values", ... for "expected X, got Y".
std::string describeJson(const Json::Value& j);
std::string inQuotes(std::string_view s);

}  // namespace rm::content
