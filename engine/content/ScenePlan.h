#pragma once
// What the loader makes of a scene or template file before anything is created: every value read
// and checked against its field's type, every reference resolved to a place in the object tree.
// Building from a plan cannot fail, which is how a bad scene never starts half-loaded. Templates
// keep their plans in the world's content library, so instances in later scenes reuse them.
#include "engine/content/JsonSource.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rm::content {

// Where a reference points, as child indices: building walks them on the objects it made.
struct RefTarget {
    enum class Kind : std::uint8_t { Empty, Local, Template };
    Kind kind = Kind::Empty;
    // Local: [index among the scope's roots, child index, ...]; the scope is the scene's roots, or,
    // inside a template, its root alone. Template: child indices under the template's root.
    std::vector<std::uint32_t> path;
    std::string templateName;
};

struct RefSlot {
    int element = -1;  // -1: the field's value itself; otherwise the list element
    RefTarget target;
};

struct FieldPlan {
    const FieldInfo* field = nullptr;
    Value value;  // reference slots hold empty references until the objects exist
    std::vector<RefSlot> refs;
    bool reference = false;              // an object or component reference (or a list of them)
    const Json::Value* source = nullptr;  // only while its file is being read
};

struct ComponentPlan {
    const ClassInfo* cls = nullptr;
    int enabled = -1;  // -1: as the class starts
    std::vector<FieldPlan> fields;
};

struct NodePlan;

// A change an instance makes to the template's tree: to its root (empty path) or a descendant.
struct NodeOverride {
    std::vector<std::uint32_t> path;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, scale;
    std::optional<Quat> rotation;
    struct Component {
        int index = -1;  // the component of the target that it changes; -1: a component it adds
        ComponentPlan plan;
    };
    std::vector<Component> components;
    std::string name;               // the path as written, for messages
    std::vector<NodePlan> children;  // added after the target's own (never at the root)
    SourcePos at;                    // see NodePlan::at
};

struct TemplatePlan;

struct NodePlan {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    std::vector<ComponentPlan> components;
    std::vector<NodePlan> children;  // for an instance: children it adds after the template's
    std::shared_ptr<const TemplatePlan> instanceOf;
    std::vector<NodeOverride> overrides;
    std::uint64_t objectCount = 1;  // objects this node makes, its subtree included
    // Where a check of the built object points: its "scale", else its "position", else the object.
    SourcePos at;
};

struct TemplatePlan {
    std::string name;
    std::string file;
    NodePlan root;
};

}  // namespace rm::content
