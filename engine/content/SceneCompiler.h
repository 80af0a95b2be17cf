#pragma once
// Reads content files into plans (see ScenePlan.h): includes, layers, assets, templates and the
// scene's objects, with every error collected. Internal to the loader.
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldValues.h"
#include "engine/content/JsonSource.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/ScenePlan.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rm {
class World;
}

namespace rm::content {

struct SourceFile {
    std::string display;    // the name errors use
    std::string canonical;  // for "already loaded" checks
    std::string dir;        // includes are relative to it
    std::unique_ptr<JsonSource> json;
    bool main = false;
    struct Id {
        std::string scope;  // the template it belongs to; empty: the scene
        std::vector<std::uint32_t> path;
        SourcePos pos;
    };
    std::map<std::string, Id, std::less<>> ids;
};

// Walks the tree an object will have once built, from its plan: what a template holds, then what
// each instance on the way changes and adds inside it, the innermost first (the order building
// applies them in). Child indices are those of the built objects.
class PlanCursor {
public:
    explicit PlanCursor(const NodePlan& n) { enter(n); }
    const NodePlan& node() const { return *node_; }
    std::size_t childCount() const;
    void classes(std::vector<const ClassInfo*>& out) const;
    void children(std::vector<const NodePlan*>& out) const;
    bool down(std::size_t index);                           // false when there is no such child
    bool down(std::string_view name, std::uint32_t& index);  // the first child of that name

private:
    struct Context {
        const NodePlan* instance;
        std::vector<std::uint32_t> at;  // where the cursor stands, from the instance's root
    };
    void enter(const NodePlan& n);
    void descend(const NodePlan& next, std::size_t reach, std::uint32_t index);
    // Calls f(child, how many contexts reach into it) in order until f returns true.
    template <class F>
    bool eachChild(F&& f) const;
    std::vector<Context> contexts_;  // outermost first
    const NodePlan* node_ = nullptr;
    const NodePlan* base_ = nullptr;  // the plain object at the end of the node's instance chain
};

class SceneCompiler {
public:
    SceneCompiler(World& world, Diagnostics& out, const SceneLoadOptions& options);
    ~SceneCompiler();

    // Reads the file and everything it includes, then plans it. False when the file itself could
    // not be read (`text` null) — the diagnostics say so.
    bool compile(const std::string& fileName, const std::string* text);

    // What the compile produced (valid when the diagnostics are empty).
    bool isScene() const { return isScene_; }
    const std::string& sceneName() const { return sceneName_; }
    const SourceFile& mainFile() const { return *files_.front(); }
    const std::vector<std::unique_ptr<SourceFile>>& files() const { return files_; }
    std::vector<NodePlan>& sceneRoots() { return sceneRoots_; }
    std::vector<std::shared_ptr<TemplatePlan>> newTemplates() const;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>>& newAssets() { return newAssets_; }
    const LayerTable& newLayers() const { return newLayers_; }
    std::uint64_t sceneObjectCount() const;

private:
    struct Scope {
        SourceFile* file = nullptr;
        std::string templateName;      // empty: the scene
        const NodePlan* templateRoot = nullptr;
        Where where() const;           // template "x", or nothing for the scene
    };
    enum class TemplateState { Pending, Compiling, Done, Failed };
    struct TemplateSource {
        SourceFile* file = nullptr;
        const Json::Value* json = nullptr;
        TemplateState state = TemplateState::Pending;
        std::shared_ptr<TemplatePlan> plan;
    };
    struct Lookup {
        std::shared_ptr<const TemplatePlan> plan;
        bool quiet = false;  // the template exists but failed: its own errors say why
    };

    SourceFile* addFile(const std::string& display, std::string text, bool main);
    void readIncludes(SourceFile& f);
    void checkTopLevel(const SourceFile& f);
    void readLayers(const SourceFile& f);
    void readAssets(const SourceFile& f);
    void collectTemplates(SourceFile& f);

    Lookup getTemplate(const std::string& name, const SourceFile& f, const Json::Value& at);
    void compileTemplate(const std::string& name, TemplateSource& ts);

    bool compileNode(const Scope& s, const Json::Value& j, std::vector<std::uint32_t>& path, const std::string& parentPath,
                     NodePlan& out, const std::string* defaultName = nullptr);
    bool compileInstance(const Scope& s, const Json::Value& j, std::vector<std::uint32_t>& path,
                         const std::string& parentPath, NodePlan& out);
    void compileChildren(const Scope& s, const Json::Value* list, std::vector<std::uint32_t>& path, const std::string& objPath,
                         const Where& where, std::size_t firstIndex, std::vector<NodePlan>& into, std::uint64_t& count);
    void compileOverride(const Scope& s, const Json::Value& j, const PlanCursor& target, std::vector<std::uint32_t> path,
                         const Where& where, const std::vector<std::string>& keys, NodePlan& out);
    bool compileComponent(const Scope& s, const Json::Value& j, const Where& where, ComponentPlan& out,
                          const ComponentPlan* base);
    // A pose or flag key (tag, layer, active, position, rotation, scale); false for any other key.
    bool poseKey(const Scope& s, std::string_view key, const Json::Value& v, const Where& where, NodeOverride& o);
    void recordId(const Scope& s, const Json::Value& j, const std::vector<std::uint32_t>& path, const Where& where);
    void runChecks(const Scope& s, const Json::Value& j, const Where& where, const ComponentPlan& plan,
                   const ComponentPlan* base);

    // Pass two: references, once the whole tree of the scope is known.
    void resolveNode(const Scope& s, NodePlan& n, const std::string& path);
    void resolveComponent(const Scope& s, ComponentPlan& c, const Where& where);
    bool resolveRef(const Scope& s, const Json::Value& j, const FieldType& t, const Where& where, RefTarget& out);
    bool findPath(const Scope& s, const std::string& path, std::vector<std::uint32_t>& out);
    std::vector<std::string> scopeNames(const Scope& s) const;
    bool checkClass(const Scope& s, const RefTarget& target, const FieldType& t, const Json::Value& j, const Where& where);

    ValueReader reader(const SourceFile& f) const;
    const Asset* findAsset(std::string_view kind, std::string_view name, std::string& why) const;

    World& world_;
    ContentLibrary* library_;
    Diagnostics& out_;
    SceneLoadOptions options_;
    std::vector<std::unique_ptr<SourceFile>> files_;
    LayerTable layers_;     // the world's and this load's
    LayerTable newLayers_;  // this load's own
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>> newAssets_;
    std::map<std::string, TemplateSource, std::less<>> templates_;
    std::vector<std::string> templateOrder_;
    std::vector<std::string> compiling_;  // the chain of templates being read, for cycle errors
    std::vector<NodePlan> sceneRoots_;
    std::map<std::string_view, std::size_t, std::less<>> rootIndex_;  // first scene root of each name
    bool isScene_ = false;
    std::string sceneName_;
    AssetFinder assetFinder_;
};


}  // namespace rm::content
