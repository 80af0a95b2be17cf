#pragma once
// Turns checked plans into objects: template objects first, then the scene's roots; then every
// reference is wired, by walking child indices on the objects just made. Internal to the loader.
#include "engine/content/Diagnostics.h"
#include "engine/content/ScenePlan.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rm {
class World;
class SceneObject;
class Component;
}  // namespace rm

namespace rm::content {

class SceneBuilder {
public:
    SceneBuilder(World& world, Diagnostics& out) : world_(world), out_(out) {}

    // Call inside an awake batch. On false (a value a plan promised would fit did not) everything
    // made here is destroyed again and `out` says what failed.
    bool build(const std::vector<std::shared_ptr<TemplatePlan>>& templates, const std::vector<NodePlan>& roots,
               const std::string& sceneFile);

    const std::vector<SceneObject*>& roots() const { return sceneRoots_; }
    // Takes back everything build made (a check-only load builds, checks, then undoes).
    void undo();
    std::uint64_t objectCount() const { return sceneObjects_; }

private:
    struct Pending {
        Component* component;
        const FieldPlan* field;
        SceneObject* scopeRoot;  // null: the scene's roots
    };
    SceneObject* buildNode(const NodePlan& n, SceneObject* parent, SceneObject* scopeRoot, bool isScopeRoot);
    void applyPose(SceneObject& o, const NodeOverride& ov);
    void addComponent(SceneObject& o, const ComponentPlan& c, int index, SceneObject* scopeRoot);
    void setField(Component& c, const FieldInfo& f, const Value& v);
    SceneObject* resolve(const RefTarget& t, SceneObject* scopeRoot) const;
    void fail(const std::string& message);
    void failAt(const SceneObject& o, const std::string& message);
    void checkBuilt(SceneObject& o);

    // Where each object made here is written, for the checks on built objects.
    struct Place {
        const std::string* file;
        SourcePos at;
    };

    World& world_;
    Diagnostics& out_;
    bool templateSpace_ = false;
    bool failed_ = false;
    std::string file_;
    const std::string* nodeFile_ = nullptr;  // the file of the node being built
    std::unordered_map<const SceneObject*, Place> places_;
    std::vector<Pending> pending_;
    std::vector<SceneObject*> sceneRoots_;
    std::vector<SceneObject*> made_;  // roots made here, scene and template, for undoing
    std::uint64_t sceneObjects_ = 0;
};

}  // namespace rm::content
