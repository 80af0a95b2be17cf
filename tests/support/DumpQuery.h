#pragma once
// Looking things up in a state dump (the JSON of `--dump`), for tests that read one.
#include <json/json.h>

#include <string>

namespace rmtest {

// The first object of that name among `objects` and their children, depth first.
inline const Json::Value* findObject(const Json::Value& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o["name"].asString() == name) return &o;
        if (auto* c = findObject(o["children"], name)) return c;
    }
    return nullptr;
}

inline const Json::Value* findComponent(const Json::Value& object, const std::string& type) {
    for (const auto& c : object["components"])
        if (c["type"].asString() == type) return &c;
    return nullptr;
}

}  // namespace rmtest
