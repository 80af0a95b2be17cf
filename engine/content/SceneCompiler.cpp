/*
 * Compiles the text of a scene file, with the files it includes, into plans that SceneBuilder can
 * carry out; the world is consulted but gets no objects here. compile() makes two passes: the
 * first reads templates and the scene's tree, compiling a template early when an instance needs
 * it, and the second resolves references, which may point forward or into other templates.
 * PlanCursor shows an instance as the merged tree it will become, so names turn into the child
 * indices the builder later walks. Problems collect in out_ and mostly do not stop the work, so
 * success shows there.
 */
#include "engine/content/SceneCompiler.h"

#include "engine/content/AssetStore.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace rm::content {

namespace fs = std::filesystem;

namespace {

// One key of a JSON object. Both the name and the value point into the document, so a Member must
// not outlive it. The offset serves only as the sort key in members(); code that does not sort
// passes 0.
struct Member {
    std::ptrdiff_t offset;
    std::string_view name;  // points into the parsed document
    const Json::Value* value;
};

// Gives the key without copying it. The length comes from the end pointer, not from a terminator,
// and an iterator without a member name yields an empty view.
std::string_view nameOf(const Json::Value::const_iterator& it) {
    const char* end = nullptr;
    const char* b = it.memberName(&end);
    return b ? std::string_view(b, static_cast<std::size_t>(end - b)) : std::string_view();
}

// An object's members in the order the file has them (jsoncpp keeps them sorted by name).
std::vector<Member> members(const Json::Value& obj) {
    // For {"b": 1, "a": 2} jsoncpp iterates a, b; sorting by where each value starts gives b, a
    // again. That order decides the order of messages and the order in which fields are set.
    std::vector<Member> out;
    out.reserve(obj.size());
    for (auto it = obj.begin(); it != obj.end(); ++it) out.push_back({it->getOffsetStart(), nameOf(it), &*it});
    std::sort(out.begin(), out.end(), [](const Member& a, const Member& b) { return a.offset < b.offset; });
    return out;
}

std::string didYouMean(const std::string& near) { return near.empty() ? "" : " (did you mean " + inQuotes(near) + "?)"; }

std::string prefixed(const Where& where, const std::string& message) {
    std::string w = where.text();
    return w.empty() ? message : w + ": " + message;
}

void unknownKey(const JsonSource& src, Diagnostics& out, const Member& m, const Where& where, const char* what,
                const std::vector<std::string>& known) {
    // Points at the key, not the value, since the key is what has to be corrected.
    src.error(out, src.keyOf(*m.value),
              prefixed(where, std::string("unknown ") + what + " " + inQuotes(m.name) + didYouMean(nearestName(m.name, known))));
}

std::string joinPath(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

// Used only for suggestions: in compileNode, poseKey decides which of the remaining keys are
// unknown.
const std::vector<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position", "rotation", "scale",
                                              "components", "children"};
// compileOverride accepts exactly the keys of the list it is handed. Keys here that poseKey does
// not handle, such as "name" or "overrides", pass through it without a message because
// compileInstance reads them itself.
const std::vector<std::string> kInstanceKeys = {"template", "name", "id", "tag", "layer", "active", "position",
                                                "rotation", "scale", "components", "children", "overrides"};
// There is no "name" or "id" here, so an override cannot rename an object inside a template or
// give it an id.
const std::vector<std::string> kOverrideKeys = {"tag", "layer", "active", "position", "rotation", "scale", "components",
                                                "children"};
// checkTopLevel accepts "state" as a key but does not look at its value.
const std::vector<std::string> kFileKeys = {"name", "include", "layers", "objects", "templates", "assets", "state"};

bool contains(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// An unsigned sum that wraps comes out smaller than either part. Counts multiply through nested
// templates: ten instances per level over twenty levels make 10^20 objects, more than 64 bits
// hold, and a wrapped count could slip under the object limit.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

// The list under `key`, or null when there is none or it is not a list (then said so).
const Json::Value* listAt(const JsonSource& src, Diagnostics& out, const Json::Value* v, const char* key, const Where& where) {
    // A JSON null counts as no list and passes without a message.
    if (!v) return nullptr;
    if (v->isArray()) return v;
    if (!v->isNull()) src.error(out, *v, prefixed(where, std::string("\"") + key + "\": expected a list, got " + describeJson(*v)));
    return nullptr;
}

}  // namespace

static void pathsBelow(const PlanCursor& root, const std::string& prefix, std::vector<std::string>& out);

// ---------------------------------------------------------------------------------------------
// the tree as it will be built

void PlanCursor::enter(const NodePlan& n) {
    // Follows the instance links down to the plain node that will supply the object itself, noting
    // each instance passed, outermost first. If this node places template A, whose root places
    // template B, contexts_ gains this node and then A's root, and base_ becomes B's root. Each
    // new context starts with an empty path because the cursor stands at the root of that
    // instance.
    node_ = &n;
    const NodePlan* p = &n;
    for (; p->instanceOf; p = &p->instanceOf->root) contexts_.push_back({p, {}});
    base_ = p;
}

// Visits the children in the order the builder creates them: the plain node's own, then those
// added by each instance, innermost first. f also receives the number of outer contexts that still
// apply inside the child. With two contexts, a plain child keeps both, a child added by the inner
// one keeps one, and a child added by the outer one keeps none, since an instance's overrides
// address only its template's tree. Returning true from f stops the walk.
template <class F>
bool PlanCursor::eachChild(F&& f) const {
    for (auto& c : base_->children)
        if (f(c, contexts_.size())) return true;
    for (std::size_t i = contexts_.size(); i-- > 0;) {
        const Context& c = contexts_[i];
        // Children the instance itself adds sit at its root; the rest come with its overrides.
        if (c.at.empty())
            for (auto& k : c.instance->children)
                if (f(k, i)) return true;
        for (auto& o : c.instance->overrides)
            if (o.path == c.at)
                for (auto& k : o.children)
                    if (f(k, i)) return true;
    }
    return false;
}

std::size_t PlanCursor::childCount() const {
    std::size_t n = 0;
    // The comma expression counts the child and then yields false, so the walk runs to the end.
    eachChild([&](const NodePlan&, std::size_t) { return ++n, false; });
    return n;
}

void PlanCursor::children(std::vector<const NodePlan*>& out) const {
    eachChild([&](const NodePlan& k, std::size_t) { return out.push_back(&k), false; });
}

// Lists the classes in the order the built object will hold its components, so a position in this
// list can serve as a component index. Override entries with an index of 0 or more change an
// existing component and therefore add nothing to the list.
void PlanCursor::classes(std::vector<const ClassInfo*>& out) const {
    for (auto& c : base_->components) out.push_back(c.cls);
    for (std::size_t i = contexts_.size(); i-- > 0;)
        for (auto& o : contexts_[i].instance->overrides)
            if (o.path == contexts_[i].at)
                for (auto& c : o.components)
                    if (c.index < 0) out.push_back(c.plan.cls);
}

void PlanCursor::descend(const NodePlan& next, std::size_t reach, std::uint32_t index) {
    // The order matters here. Contexts that do not reach the child are dropped, the rest extend
    // their path by its index, and only then does enter() add the child's own contexts, which must
    // start with an empty path.
    contexts_.resize(reach);
    for (auto& c : contexts_) c.at.push_back(index);
    enter(next);
}

// Moves to the child at that index, or returns false and leaves the cursor where it was.
bool PlanCursor::down(std::size_t index) {
    std::size_t k = 0;
    const NodePlan* next = nullptr;
    std::size_t reach = 0;
    eachChild([&](const NodePlan& c, std::size_t r) {
        if (k++ != index) return false;
        next = &c, reach = r;
        return true;
    });
    if (next) descend(*next, reach, static_cast<std::uint32_t>(index));
    return next != nullptr;
}

// Moves to the first child of that name, so a later sibling with the same name cannot be reached
// this way. The index is written only on success, and it counts in the same order that eachChild
// and the built object use.
bool PlanCursor::down(std::string_view name, std::uint32_t& index) {
    std::uint32_t k = 0;
    const NodePlan* next = nullptr;
    std::size_t reach = 0;
    eachChild([&](const NodePlan& c, std::size_t r) {
        if (c.name != name) return ++k, false;
        next = &c, reach = r;
        return true;
    });
    if (next) descend(*next, reach, index = k);
    return next != nullptr;
}

// An empty template name stands for the scene, whose messages need no prefix.
Where SceneCompiler::Scope::where() const {
    return templateName.empty() ? Where() : Where(nullptr, "template", templateName);
}

SceneCompiler::SceneCompiler(World& world, Diagnostics& out, const SceneLoadOptions& options)
    : world_(world), out_(out), options_(options) {
    // Layers already known to the world are the starting point, so a file may repeat one but not
    // renumber it. Without a library there is just "Default", layer 0.
    library_ = world.findSystem<ContentLibrary>();
    if (library_) layers_ = library_->layers();
    else layers_["Default"] = 0;
    assetFinder_ = [this](std::string_view kind, std::string_view name, std::string& why) { return findAsset(kind, name, why); };
}

SceneCompiler::~SceneCompiler() = default;

ValueReader SceneCompiler::reader(const SourceFile& f) const { return ValueReader{*f.json, out_, layers_, assetFinder_}; }

// ---------------------------------------------------------------------------------------------
// files

static std::string canonicalOf(const std::string& p) {
    // The result serves as a file's identity, so that two spellings of one path, such as
    // "a/../b.json" and "b.json", compare equal. If the file system cannot answer, the path is
    // only tidied as text.
    std::error_code ec;
    fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? fs::path(p).lexically_normal().string() : c.string();
}

// The files are held through unique_ptr, so the returned pointer stays valid while files_ grows.
// Templates keep such pointers for the whole compile.
SourceFile* SceneCompiler::addFile(const std::string& display, std::string text, bool main) {
    auto f = std::make_unique<SourceFile>();
    f->display = display;
    f->canonical = canonicalOf(display);
    f->dir = fs::path(display).parent_path().string();
    f->main = main;
    f->json = std::make_unique<JsonSource>(display, std::move(text), out_);
    files_.push_back(std::move(f));
    return files_.back().get();
}

void SceneCompiler::readIncludes(SourceFile& f) {
    // Reads included files depth first. Each file is in files_ before its own includes are read,
    // so two files that include each other end the recursion at the second visit.
    const Json::Value& inc = f.json->root()["include"];
    if (inc.isNull()) return;
    if (!inc.isArray()) {
        f.json->error(out_, inc, "\"include\": expected a list of file names, got " + describeJson(inc));
        return;
    }
    for (Json::ArrayIndex i = 0; i < inc.size(); ++i) {
        const Json::Value& e = inc[i];
        if (!e.isString()) {
            f.json->error(out_, e, "\"include\": expected a file name, got " + describeJson(e));
            continue;
        }
        fs::path p(e.asString());
        // A relative name starts from the directory of the file that includes it: "../lib/b.json"
        // inside "scenes/a.json" becomes "lib/b.json".
        std::string display = (p.is_absolute() || f.dir.empty() ? p : fs::path(f.dir) / p).lexically_normal().string();
        std::string canonical = canonicalOf(display);
        if (library_ && library_->hasFile(canonical)) continue;  // already in this world
        bool seen = false;
        for (auto& g : files_) seen = seen || g->canonical == canonical;
        if (seen) {
            // A repeated include is passed over silently, because several files may share one.
            // Only including the main file itself is an error.
            if (canonical == files_.front()->canonical)
                f.json->error(out_, e, "\"include\": " + inQuotes(e.asString()) + " is the file being loaded");
            continue;
        }
        std::string text;
        std::error_code ec;
        if (!fs::is_regular_file(display, ec) || !readFile(display, text)) {
            f.json->error(out_, e, "\"include\": cannot read " + inQuotes(display));
            continue;
        }
        SourceFile* g = addFile(display, std::move(text), false);
        // A file with syntax errors stays in files_, where compile() finds it and stops, but its
        // includes are not followed.
        if (g->json->ok()) readIncludes(*g);
    }
}

void SceneCompiler::checkTopLevel(const SourceFile& f) {
    // Checks only the keys and the outer shape of their values. The later readers return silently
    // when the shape is wrong, relying on the message given here; "include" has already been
    // checked by readIncludes.
    const Json::Value& root = f.json->root();
    for (auto& m : members(root)) {
        if (!contains(kFileKeys, m.name)) {
            unknownKey(*f.json, out_, m, Where(), "top-level key", kFileKeys);
            continue;
        }
        const Json::Value& v = *m.value;
        auto expect = [&](bool ok, const char* what) {
            if (!ok) f.json->error(out_, v, inQuotes(m.name) + ": expected " + what + ", got " + describeJson(v));
        };
        if (m.name == "name") expect(v.isString(), "a string");
        else if (m.name == "layers" || m.name == "templates" || m.name == "assets") expect(v.isObject(), "an object");
        else if (m.name == "objects") {
            expect(v.isArray(), "a list of objects");
            if (!f.main)
                f.json->error(out_, f.json->keyOf(v),
                              "\"objects\": an included file cannot place objects; only the scene being loaded does");
        }
    }
    // Both kinds of content in one file would tie templates and assets to a single scene. The
    // message points at "templates" when the file has both.
    if (root.isMember("objects") && (root.isMember("templates") || root.isMember("assets")))
        f.json->error(out_, f.json->keyOf(root.isMember("templates") ? root["templates"] : root["assets"]),
                      "a scene file places objects; keep its templates and assets in files it includes");
}

void SceneCompiler::readLayers(const SourceFile& f) {
    const Json::Value& l = f.json->root()["layers"];
    if (!l.isObject()) return;
    for (auto& m : members(l)) {
        const Json::Value& v = *m.value;
        if (!v.isInt() || v.asInt() < 0 || v.asInt() > 31) {
            f.json->error(out_, v, "layer " + inQuotes(m.name) + ": expected a layer number 0..31, got " + describeJson(v));
            continue;
        }
        auto it = layers_.find(m.name);
        // Naming a known layer again with the same number is fine, so several files can declare
        // the layers they use. If "Walls" is 3, a second "Walls": 4 is refused and 3 stays.
        if (it != layers_.end() && it->second != v.asInt()) {
            f.json->error(out_, f.json->keyOf(v), "layer " + inQuotes(m.name) + " is already layer " + std::to_string(it->second));
            continue;
        }
        layers_[std::string(m.name)] = v.asInt();
        // Holds every accepted declaration, including one that repeats a layer the world already
        // had.
        newLayers_[std::string(m.name)] = v.asInt();
    }
}

// ---------------------------------------------------------------------------------------------
// assets

// The value an asset problem names ("styles/0/name"), or the nearest one that exists.
static const Json::Value* walk(const Json::Value& root, const std::string& path) {
    // Goes down one part at a time and stops at the last value that exists. For "styles/0/name" it
    // takes the key, then the first element, then the key; if that element has no "name", the
    // element itself is returned, so a message still has a position.
    const Json::Value* v = &root;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Json::ArrayIndex index = 0;
        // At most eight digits, so the number is no larger than 99999999 and stoul cannot go out
        // of range and throw.
        bool number = !part.empty() && part.size() < 9 && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number) index = static_cast<Json::ArrayIndex>(std::stoul(part));
        if (v->isObject() && v->isMember(part)) v = &(*v)[part];
        else if (v->isArray() && number && index < v->size()) v = &(*v)[index];
        else break;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return v;
}

void SceneCompiler::readAssets(const SourceFile& f) {
    const Json::Value& a = f.json->root()["assets"];
    if (!a.isObject()) return;
    const AssetStore* store = world_.findSystem<AssetStore>();
    for (auto& m : members(a)) {
        const Json::Value& e = *m.value;
        std::string where = "asset " + inQuotes(m.name);
        if (!e.isObject()) {
            f.json->error(out_, e, where + ": expected an object with a \"type\", got " + describeJson(e));
            continue;
        }
        const Json::Value& type = e["type"];
        if (!type.isString()) {
            f.json->error(out_, type.isNull() ? e : type, where + ": expected a \"type\" naming the asset kind");
            continue;
        }
        const AssetLoader* loader = AssetKinds::find(type.asString());
        if (!loader) {
            f.json->error(out_, type, where + ": unknown asset kind " + inQuotes(type.asString()) +
                                          didYouMean(nearestName(type.asString(), AssetKinds::names())));
            continue;
        }
        auto key = std::make_pair(type.asString(), std::string(m.name));
        // Names are unique within a kind, not across kinds, and assets already in the world's
        // store count too.
        if (newAssets_.count(key) || (store && store->find(key.first, key.second))) {
            f.json->error(out_, f.json->keyOf(e), where + ": there is already a " + type.asString() + " of that name");
            continue;
        }
        std::vector<AssetProblem> problems;
        std::unique_ptr<Asset> asset = (*loader)(key.second, e, problems);
        // Files are read only for an asset whose own description had no problems, and the
        // directory of the declaring file is passed along as their base.
        if (asset && problems.empty()) asset->readFiles(f.dir, problems);
        for (auto& p : problems) {
            const Json::Value* at = p.field.empty() ? &e : walk(e, p.field);
            f.json->error(out_, *at, where + (p.field.empty() ? "" : ", " + inQuotes(p.field)) + ": " + p.message);
        }
        if (!asset) {
            // A loader that returns nothing and gives no reason must still leave an error, or the
            // asset would vanish without a word.
            if (problems.empty()) f.json->error(out_, e, where + ": the " + type.asString() + " could not be read");
            continue;
        }
        // An asset with problems is not registered, so fields that name it are then reported as
        // naming something unknown.
        if (!problems.empty()) continue;
        // The name is copied before the key is moved into the map two lines below.
        asset->name = key.second;
        asset->manifestDir = f.dir;
        newAssets_.emplace(std::move(key), std::move(asset));
    }
}

// Looks among the assets of this load first and then in the world's store. When neither has the
// asset, the result is null and `why` holds a message for the caller to report.
const Asset* SceneCompiler::findAsset(std::string_view kind, std::string_view name, std::string& why) const {
    auto it = newAssets_.find(std::make_pair(std::string(kind), std::string(name)));
    if (it != newAssets_.end()) return it->second.get();
    const AssetStore* store = world_.findSystem<AssetStore>();
    if (store)
        if (const Asset* a = store->find(kind, name)) return a;
    // Say what there is instead.
    std::vector<std::string> sameKind;
    std::string otherKind;
    // Sorts what exists into two hints: names of the wanted kind, to find a near spelling, and a
    // kind that has exactly this name. The second is the stronger hint and replaces the spelling
    // suggestion.
    auto consider = [&](const std::string& k, const std::string& n) {
        if (k == kind) sameKind.push_back(n);
        else if (n == name) otherKind = k;
    };
    for (auto& [k, a] : newAssets_) consider(k.first, k.second);
    if (store)
        for (const Asset* a : store->all()) consider(a->assetKind(), a->name);
    why = "unknown " + std::string(kind) + " " + inQuotes(name);
    if (!otherKind.empty()) why += " (there is a " + otherKind + " of that name)";
    else why += didYouMean(nearestName(name, sameKind));
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// templates

void SceneCompiler::collectTemplates(SourceFile& f) {
    // Only registers the names. Since this is done for all files before any template is compiled,
    // a template can place one that is defined further down or in another file.
    const Json::Value& t = f.json->root()["templates"];
    if (!t.isObject()) return;
    for (auto& m : members(t)) {
        std::string where = "template " + inQuotes(m.name);
        auto it = templates_.find(m.name);
        if (it != templates_.end()) {
            // The first definition stays, and the message tells where it is.
            SourcePos p = it->second.file->json->keyOf(*it->second.json);
            f.json->error(out_, f.json->keyOf(*m.value), where + " is already defined in " + it->second.file->display + ":" +
                                                             std::to_string(p.line) + ":" + std::to_string(p.column));
            continue;
        }
        // The world is asked as well as the library, because a template made in code is known only
        // to the world.
        if ((library_ && library_->findTemplate(m.name)) || world_.findTemplate(m.name)) {
            f.json->error(out_, f.json->keyOf(*m.value), where + " already exists in this world");
            continue;
        }
        if (m.name.empty()) {
            f.json->error(out_, f.json->keyOf(*m.value), "a template needs a name");
            continue;
        }
        // Keeps pointers to the file and its JSON instead of copies; both live in files_ for as
        // long as the compiler does.
        templates_[std::string(m.name)] = TemplateSource{&f, m.value, TemplateState::Pending, nullptr};
        templateOrder_.emplace_back(m.name);
    }
}

SceneCompiler::Lookup SceneCompiler::getTemplate(const std::string& name, const SourceFile& f, const Json::Value& at) {
    // A template from an earlier load is already compiled, so its plan is shared as it is.
    if (library_)
        if (auto p = library_->templatePlan(name)) return {p, false};
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        std::vector<std::string> names = templateOrder_;
        if (library_)
            for (auto& n : library_->templateNames()) names.push_back(n);
        std::string msg = "unknown template " + inQuotes(name) + didYouMean(nearestName(name, names));
        // Such a template has objects but no plan, and an instance is built from a plan.
        // References can still point to it.
        if (world_.findTemplate(name)) msg = "template " + inQuotes(name) + " was made in code; only templates from files can be placed";
        f.json->error(out_, at, msg);
        return {};
    }
    TemplateSource& ts = it->second;
    // The state makes each template compile at most once to an end. A failed one is refused
    // without a new message, and one that is still compiling means that it contains itself,
    // directly or through others.
    switch (ts.state) {
        case TemplateState::Done: return {ts.plan, false};
        case TemplateState::Failed: return {nullptr, true};
        case TemplateState::Compiling: {
            std::string chain;
            // The cycle is the part of compiling_ from this name on. With A, B and C being
            // compiled and C placing B, the message reads "B" -> "C" -> "B" and leaves out A,
            // which only leads into the cycle.
            auto start = std::find(compiling_.begin(), compiling_.end(), name);
            for (auto c = start; c != compiling_.end(); ++c) chain += inQuotes(*c) + " -> ";
            f.json->error(out_, at, "template instances form a cycle: " + chain + inQuotes(name));
            return {nullptr, true};
        }
        case TemplateState::Pending: break;
    }
    // Bounds the recursion: 32 templates can be in progress at once, and the next is refused. The
    // refused template stays Pending, so compile() can still compile it by itself later.
    if (compiling_.size() >= 32) {
        f.json->error(out_, at, "templates nest more than 32 deep");
        return {nullptr, true};
    }
    compileTemplate(name, ts);
    return {ts.state == TemplateState::Done ? ts.plan : nullptr, ts.state != TemplateState::Done};
}

void SceneCompiler::compileTemplate(const std::string& name, TemplateSource& ts) {
    // Set before the tree is read, so that an instance of this template found inside it is
    // recognised as a cycle.
    ts.state = TemplateState::Compiling;
    compiling_.push_back(name);
    auto plan = std::make_shared<TemplatePlan>();
    plan->name = name;
    plan->file = ts.file->display;
    // The root's address is taken before the tree is filled in; the plan is on the heap and its
    // root does not move, so the scope stays valid.
    Scope s{ts.file, name, &plan->root};
    // Within its scope the template's root is index 0, which is what findPath writes and
    // SceneBuilder::resolve expects as the first index.
    std::vector<std::uint32_t> path{0};
    std::size_t before = out_.size();
    // The last argument lets a plain root go without a "name" and take the template's. A root that
    // is itself an instance takes its name from the template it places.
    compileNode(s, *ts.json, path, "", plan->root, &name);
    if (plan->root.objectCount > options_.maxObjects)
        ts.file->json->error(out_, *ts.json, "template " + inQuotes(name) + " expands to more than " +
                                                 std::to_string(options_.maxObjects) + " objects");
    compiling_.pop_back();
    // Anything reported since the start counts as a failure, including errors from templates
    // compiled on the way.
    bool failed = out_.size() != before;
    ts.plan = plan;
    ts.state = failed ? TemplateState::Failed : TemplateState::Done;
}

// Returns the finished plans in the order of definition and leaves out the failed ones.
std::vector<std::shared_ptr<TemplatePlan>> SceneCompiler::newTemplates() const {
    std::vector<std::shared_ptr<TemplatePlan>> out;
    for (auto& n : templateOrder_) {
        auto& ts = templates_.at(n);
        if (ts.state == TemplateState::Done) out.push_back(ts.plan);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// objects

void SceneCompiler::recordId(const Scope& s, const Json::Value& j, const std::vector<std::uint32_t>& path, const Where& where) {
    // Stores the id with its path of child indices from the scope's root. A number becomes text,
    // so 7 and "7" are the same id and collide. Ids are unique per file, even across the templates
    // in it, and the first use stays when a second is reported.
    const JsonSource& src = *s.file->json;
    std::string id;
    if (j.isString() && !j.asString().empty()) id = j.asString();
    else if (j.isInt()) id = std::to_string(j.asInt());
    else {
        src.error(out_, j, prefixed(where, "\"id\": expected a string or a whole number, got " + describeJson(j)));
        return;
    }
    auto& ids = s.file->ids;
    auto it = ids.find(id);
    if (it != ids.end()) {
        src.error(out_, j, prefixed(where, "duplicate id " + inQuotes(id) + " (first used at " + std::to_string(it->second.pos.line) +
                                               ":" + std::to_string(it->second.pos.column) + ")"));
        return;
    }
    ids.emplace(std::move(id), SourceFile::Id{s.templateName, path, src.at(j)});
}

// Checks of a built object's pose point at what most likely made it bad: its scale, else its position.
static SourcePos poseAt(const JsonSource& src, const Json::Value& object) {
    for (const char* key : {"scale", "position"})
        if (const Json::Value* v = object.find(key, key + std::strlen(key))) return src.at(*v);
    return src.at(object);
}

bool SceneCompiler::poseKey(const Scope& s, std::string_view key, const Json::Value& v, const Where& where, NodeOverride& o) {
    // Reads one key of the kind that plain objects, instances and overrides share. False means
    // only that the key is not one of these. A known key with a bad value is reported here, leaves
    // its optional empty and still returns true, or the caller would also call the key unknown.
    ValueReader r = reader(*s.file);
    Where at(&where, nullptr, key);
    if (key == "tag") {
        if (v.isString()) o.tag = v.asString();
        else r.error(v, at, "expected a string, got " + describeJson(v));
    } else if (key == "layer") {
        int l = 0;
        if (r.readLayer(at, v, l)) o.layer = l;
    } else if (key == "active") {
        if (v.isBool()) o.active = v.asBool();
        else r.error(v, at, "expected true or false, got " + describeJson(v));
    } else if (key == "position" || key == "scale") {
        Vec3 x;
        if (r.readVec3(at, v, x)) (key == "position" ? o.position : o.scale) = x;
    } else if (key == "rotation") {
        Quat q;
        if (r.readEuler(at, v, q)) o.rotation = q;
    } else {
        return false;
    }
    return true;
}

bool SceneCompiler::compileNode(const Scope& s, const Json::Value& j, std::vector<std::uint32_t>& path,
                                const std::string& parentPath, NodePlan& out, const std::string* defaultName) {
    const JsonSource& src = *s.file->json;
    Where scopeWhere = s.where();
    // Fills in one node and everything below it. Most errors are reported and skipped, so the rest
    // of the tree is still checked; false is returned when the value is not an object or an
    // instance could not be made.
    if (!j.isObject()) {
        src.error(out_, j, prefixed(scopeWhere, "expected an object, got " + describeJson(j)));
        return false;
    }
    // One pass over the keys; a scene has thousands of objects.
    const Json::Value *name = nullptr, *id = nullptr, *comps = nullptr, *children = nullptr;
    // The first loop only sorts the keys and reports nothing. A "template" key can turn up after
    // others and hands the whole object to compileInstance, so a check made in the loop could be
    // reported twice.
    std::vector<Member> pose;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string_view k = nameOf(it);
        if (k == "template") return compileInstance(s, j, path, parentPath, out);
        if (k == "name") name = &*it;
        else if (k == "id") id = &*it;
        else if (k == "components") comps = &*it;
        else if (k == "children") children = &*it;
        else pose.push_back({0, k, &*it});
    }
    // A missing or wrong name is reported, but the work goes on with an empty one so that problems
    // further down still show.
    if (name && name->isString()) out.name = name->asString();
    else if (!name && defaultName) out.name = *defaultName;
    else {
        std::string what = parentPath.empty() ? "an object" : "a child of " + inQuotes(parentPath);
        src.error(out_, name ? *name : j,
                  prefixed(scopeWhere, what + (name ? ": \"name\": expected a string, got " + describeJson(*name) : " has no \"name\"")));
    }
    std::string objPath = joinPath(parentPath, out.name);
    Where where(s.templateName.empty() ? nullptr : &scopeWhere, "object", objPath);
    if (id) recordId(s, *id, path, where);

    NodeOverride o;
    for (auto& m : pose)
        if (!poseKey(s, m.name, *m.value, where, o)) unknownKey(src, out_, m, where, "key", kObjectKeys);
    out.at = poseAt(src, j);
    // Only keys that were present and readable overwrite the plan's defaults.
    if (o.tag) out.tag = std::move(*o.tag);
    if (o.layer) out.layer = *o.layer;
    if (o.active) out.active = *o.active;
    if (o.position) out.position = *o.position;
    if (o.rotation) out.rotation = *o.rotation;
    if (o.scale) out.scale = *o.scale;

    if (const Json::Value* list = listAt(src, out_, comps, "components", where)) {
        out.components.reserve(list->size());
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            ComponentPlan cp;
            // A component that fails is left out, and its neighbours are still read.
            if (compileComponent(s, (*list)[i], where, cp, nullptr)) out.components.push_back(std::move(cp));
        }
    }
    compileChildren(s, children, path, objPath, where, 0, out.children, out.objectCount);
    return true;
}

void SceneCompiler::compileChildren(const Scope& s, const Json::Value* list, std::vector<std::uint32_t>& path,
                                    const std::string& objPath, const Where& where, std::size_t firstIndex,
                                    std::vector<NodePlan>& into, std::uint64_t& count) {
    const Json::Value* children = listAt(*s.file->json, out_, list, "children", where);
    if (!children) return;
    // Sized before any child is compiled, so the elements do not move meanwhile. A child that
    // fails keeps its place, and the indices of the siblings after it still match the file.
    into.resize(children->size());
    for (Json::ArrayIndex i = 0; i < children->size(); ++i) {
        // firstIndex counts the children that the target already has from its template: if there
        // are two, the first child listed here gets index 2. The index is on the path only while
        // its child is compiled, so ids found inside are recorded with their full path.
        path.push_back(static_cast<std::uint32_t>(firstIndex + i));
        compileNode(s, (*children)[i], path, objPath, into[i]);
        path.pop_back();
        count = saturatingAdd(count, into[i].objectCount);
    }
}

void SceneCompiler::compileOverride(const Scope& s, const Json::Value& j, const PlanCursor& target, std::vector<std::uint32_t> path,
                                    const Where& where, const std::vector<std::string>& keys, NodePlan& out) {
    const JsonSource& src = *s.file->json;
    // Collects the changes to one object of a template. `target` stands on that object in the
    // template's own plan, so the components seen here are those the object has before this
    // instance changes anything.
    NodeOverride o;
    o.path = std::move(path);
    o.at = poseAt(src, j);
    const Json::Value* comps = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string_view k = nameOf(it);
        if (k == "components") comps = &*it;
        else if (!contains(keys, k)) unknownKey(src, out_, {0, k, &*it}, where, "key", keys);
        else poseKey(s, k, *it, where, o);
    }
    if (const Json::Value* list = listAt(src, out_, comps, "components", where)) {
        std::vector<const ClassInfo*> classes;
        target.classes(classes);
        // When the target is itself an instance, its values are spread over several plans, and a
        // component added by an override is not in this node's list. In both cases base stays null
        // and the checks see only the entry's own values.
        const NodePlan& plain = target.node();
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            const Json::Value& cj = (*list)[i];
            const ClassInfo* cls =
                cj.isObject() && cj["type"].isString() ? ClassRegistry::instance().find(cj["type"].asString()) : nullptr;
            // An entry of a class the object carries changes its first such component; others add one.
            int index = -1;
            // With classes A, B, B, an entry for B gets index 1 and an entry for C stays at -1.
            // The list is not extended by this override's own additions, so two entries for C add
            // two components.
            for (std::size_t k = 0; cls && k < classes.size() && index < 0; ++k)
                if (classes[k] == cls) index = static_cast<int>(k);
            // The template's own values, when they are plainly there, join the class's checks.
            const ComponentPlan* base = index >= 0 && !plain.instanceOf && static_cast<std::size_t>(index) < plain.components.size()
                                            ? &plain.components[static_cast<std::size_t>(index)]
                                            : nullptr;
            NodeOverride::Component c;
            c.index = index;
            if (compileComponent(s, cj, where, c.plan, base)) o.components.push_back(std::move(c));
        }
    }
    // Pushed even when nothing was changed, because compileInstance goes on to use
    // out.overrides.back() as this very override.
    out.overrides.push_back(std::move(o));
}

bool SceneCompiler::compileInstance(const Scope& s, const Json::Value& j, std::vector<std::uint32_t>& path,
                                    const std::string& parentPath, NodePlan& out) {
    const JsonSource& src = *s.file->json;
    Where scopeWhere = s.where();
    std::string what = parentPath.empty() ? "an instance" : "an instance under " + inQuotes(parentPath);
    const Json::Value& tname = j["template"];
    if (!tname.isString()) {
        src.error(out_, tname, prefixed(scopeWhere, what + ": \"template\": expected a template name, got " + describeJson(tname)));
        return false;
    }
    // May compile the named template right here, before the instance goes on, since its tree is
    // needed to place overrides and count children.
    Lookup t = getTemplate(tname.asString(), *s.file, tname);
    const Json::Value& name = j["name"];
    if (name.isString()) out.name = name.asString();
    else if (!name.isNull())
        src.error(out_, name, prefixed(scopeWhere, what + ": \"name\": expected a string, got " + describeJson(name)));
    // The reason is already in out_, so nothing is added. The count of 0 keeps the missing
    // instance out of the object limit.
    if (!t.plan) {
        out.objectCount = 0;
        return false;
    }
    out.instanceOf = t.plan;
    // Without a name of its own the instance takes the one of the template's root.
    if (out.name.empty()) out.name = t.plan->root.name;
    std::string objPath = joinPath(parentPath, out.name);
    Where where(s.templateName.empty() ? nullptr : &scopeWhere, "object", objPath);
    if (j.isMember("id")) recordId(s, j["id"], path, where);

    // The instance's own keys change the template's root; "overrides" change objects inside it.
    compileOverride(s, j, PlanCursor(t.plan->root), {}, where, kInstanceKeys, out);
    out.at = out.overrides.back().at;
    // Starts from the template's total; the children added below by overrides and by the instance
    // itself are counted on top.
    out.objectCount = t.plan->root.objectCount;

    const Json::Value& ovs = j["overrides"];
    if (!ovs.isNull() && !ovs.isObject())
        src.error(out_, ovs, prefixed(where, "\"overrides\": expected an object of paths inside the template, got " + describeJson(ovs)));
    else if (ovs.isObject()) {
        for (auto& m : members(ovs)) {
            // Walk the template's tree by child names.
            PlanCursor node(t.plan->root);
            std::vector<std::uint32_t> opath;
            std::size_t start = 0;
            // An empty path would mean the root, which the instance's own keys change, so it is
            // treated as not found.
            bool found = !m.name.empty();
            // The <= lets a trailing slash be noticed: "a/" leaves start equal to the size, and
            // the empty part after it is looked up as a name instead of being dropped.
            while (found && start <= m.name.size()) {
                std::size_t slash = m.name.find('/', start);
                std::string_view part = m.name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
                std::uint32_t k = 0;
                found = node.down(part, k);
                if (found) opath.push_back(k);
                if (slash == std::string_view::npos) break;
                start = slash + 1;
            }
            if (!found) {
                std::vector<std::string> paths;
                pathsBelow(PlanCursor(t.plan->root), "", paths);
                src.error(out_, src.keyOf(*m.value), prefixed(where, "\"overrides\": template " + inQuotes(t.plan->name) +
                                                                        " has no object " + inQuotes(m.name) + " under its root" +
                                                                        didYouMean(nearestName(m.name, paths))));
                continue;
            }
            Where owhere(&where, "override", m.name);
            if (!m.value->isObject()) {
                src.error(out_, *m.value, prefixed(owhere, "expected an object, got " + describeJson(*m.value)));
                continue;
            }
            compileOverride(s, *m.value, node, opath, owhere, kOverrideKeys, out);
            NodeOverride& o = out.overrides.back();
            // Kept for the messages of the second pass, which shows added children under this
            // path.
            o.name = std::string(m.name);
            if (m.value->isMember("children")) {
                // Ids inside them are counted from the scope's root, through the instance.
                std::vector<std::uint32_t> at = path;
                // The path is the instance's own followed by the override's. An instance at [2]
                // with an override for [0, 1], where that object already has three children, gives
                // its first added child the path [2, 0, 1, 3].
                at.insert(at.end(), opath.begin(), opath.end());
                compileChildren(s, &(*m.value)["children"], at, joinPath(objPath, o.name), owhere, node.childCount(), o.children,
                                out.objectCount);
            }
        }
    }

    // The instance's own children continue the numbering after those of the template's root, just
    // as SceneBuilder appends them.
    compileChildren(s, j.isMember("children") ? &j["children"] : nullptr, path, objPath, where,
                    PlanCursor(t.plan->root).childCount(), out.children, out.objectCount);
    return true;
}

bool SceneCompiler::compileComponent(const Scope& s, const Json::Value& j, const Where& objWhere, ComponentPlan& out,
                                     const ComponentPlan* base) {
    // Returns false only when there is no usable class. Bad fields are reported and left out, and
    // the result is still true, so the component keeps its place in the plan and references to its
    // class can be checked.
    const JsonSource& src = *s.file->json;
    if (!j.isObject()) {
        src.error(out_, j, prefixed(objWhere, "expected a component {\"type\": ...}, got " + describeJson(j)));
        return false;
    }
    const Json::Value& type = j["type"];
    if (!type.isString()) {
        src.error(out_, type.isNull() ? j : type, prefixed(objWhere, "a component needs a \"type\" naming its class"));
        return false;
    }
    const ClassInfo* cls = ClassRegistry::instance().find(type.asString());
    if (!cls) {
        src.error(out_, type, prefixed(objWhere, "unknown component type " + inQuotes(type.asString()) +
                                                     didYouMean(ClassRegistry::instance().nearest(type.asString()))));
        return false;
    }
    Where where(&objWhere, "component", cls->name);
    if (!cls->create) {
        src.error(out_, type, prefixed(where, "the class is abstract and cannot be placed"));
        return false;
    }
    out.cls = cls;
    // Remembered so that the class's own checks run only if this component was read without
    // errors; with a field left out they would judge values that nobody wrote.
    std::size_t before = out_.size();
    ValueReader r = reader(*s.file);
    // A function instead of a list, so the names are gathered only when a key turns out to be
    // wrong.
    auto names = [&] {
        std::vector<std::string> n;
        for (auto& f : cls->fields) n.push_back(f.name);
        for (const char* k : {"type", "enabled", "state"}) n.push_back(k);
        return n;
    };
    std::vector<std::pair<int, const Json::Value*>> refs;
    auto readField = [&](const FieldInfo& f, const Json::Value& v) {
        FieldPlan fp;
        fp.field = &f;
        // Marks a field that resolveComponent resolves in the second pass and SceneBuilder sets
        // after all objects exist.
        fp.reference = isReference(f.type);
        // Points into the JSON document for later messages and for the second pass; forgetSources
        // clears it at the end.
        fp.source = &v;
        refs.clear();
        if (r.read(Where(&where, "field", f.name), v, f.type, fp.value, refs)) out.fields.push_back(std::move(fp));
    };
    // Fields are set in the order the file gives them.
    std::vector<Member> ms = members(j);
    out.fields.reserve(ms.size());
    for (auto& m : ms) {
        const Json::Value& v = *m.value;
        if (m.name == "type") continue;
        if (m.name == "enabled") {
            if (v.isBool()) out.enabled = v.asBool() ? 1 : 0;
            else r.error(v, Where(&where, nullptr, "enabled"), "expected true or false, got " + describeJson(v));
            continue;
        }
        const FieldInfo* ownState = cls->field("state");
        if (m.name == "state" && !(ownState && ownState->settable)) {
            // A dump's record of what the component set itself; loading it back restores that state.
            // A class with a field of that name (the rigid walker's posture) keeps no such record.
            Where stateWhere(&where, nullptr, "state");
            if (!v.isObject()) {
                r.error(v, stateWhere, "expected an object of state fields, got " + describeJson(v));
                continue;
            }
            for (auto& sm : members(v)) {
                // Only fields that are not settable belong under "state". A settable one is
                // refused there, so each field has a single place where it can be written.
                const FieldInfo* f = cls->field(sm.name);
                if (!f) {
                    std::vector<std::string> stateNames;
                    for (auto& x : cls->fields)
                        if (!x.settable) stateNames.push_back(x.name);
                    unknownKey(src, out_, sm, stateWhere, "state field", stateNames);
                } else if (f->settable) {
                    src.error(out_, src.keyOf(*sm.value), prefixed(Where(&where, "field", sm.name), "is set directly, not under \"state\""));
                } else {
                    readField(*f, *sm.value);
                }
            }
            continue;
        }
        const FieldInfo* f = cls->field(m.name);
        if (!f && v.isObject()) {
            // A record's fields set together.
            std::string prefix = std::string(m.name) + ".";
            std::vector<std::string> inRecord;
            // rfind with position 0 looks only at the start of the name, so this tests for the
            // prefix without searching further.
            for (auto& x : cls->fields)
                if (x.settable && x.name.rfind(prefix, 0) == 0) inRecord.push_back(x.name.substr(prefix.size()));
            if (!inRecord.empty()) {
                Where recordWhere(&where, "field", m.name);
                for (auto& rm : members(v)) {
                    // The full name is put together again for the lookup, while messages and
                    // suggestions use the short one that the file has.
                    const FieldInfo* rf = cls->field(prefix + std::string(rm.name));
                    if (!rf || !rf->settable) unknownKey(src, out_, rm, recordWhere, "record field", inRecord);
                    else readField(*rf, *rm.value);
                }
                continue;
            }
        }
        if (!f) {
            unknownKey(src, out_, m, where, "field", names());
            continue;
        }
        if (!f->settable) {
            src.error(out_, src.keyOf(v),
                      prefixed(Where(&where, "field", m.name), "is state that the component sets itself; a scene cannot set it"));
            continue;
        }
        readField(*f, v);
    }
    if (out_.size() == before && cls->validate) runChecks(s, type, where, out, base);
    return true;
}

void SceneCompiler::runChecks(const Scope& s, const Json::Value& typeValue, const Where& where, const ComponentPlan& plan,
                              const ComponentPlan* base) {
    // The class checks its values on a scratch copy, which belongs to no object: references are
    // not wired yet, and read-outs (a camera's pixel rectangle) need the object they are read off.
    std::unique_ptr<Component> scratch = plan.cls->create();
    // Values that fail to set are not reported here; only the class's own verdict counts.
    auto apply = [&](const ComponentPlan& p) {
        for (auto& fp : p.fields)
            if (!fp.reference && !fp.field->readOut) fp.field->set(*scratch, fp.value);
    };
    // The template's values go first and the entry's after them, so the check sees the combination
    // the built component will have. A changed minimum is thus compared with the maximum the
    // template gave.
    if (base && base->cls == plan.cls) apply(*base);
    apply(plan);
    std::vector<FieldProblem> problems;
    plan.cls->validate(*scratch, problems);
    const JsonSource& src = *s.file->json;
    for (auto& p : problems) {
        // Points at the value of the field with the problem if this entry wrote it, and otherwise
        // at the component's "type", for instance when the value came from the template.
        const Json::Value* at = &typeValue;
        for (auto& fp : plan.fields)
            if (fp.field->name == p.field && fp.source) at = fp.source;
        src.error(out_, *at, prefixed(p.field.empty() ? where : Where(&where, "field", p.field), p.message));
    }
}

// ---------------------------------------------------------------------------------------------
// references

bool SceneCompiler::findPath(const Scope& s, const std::string& path, std::vector<std::uint32_t>& out) {
    // Turns names into indices, beginning with the name of a root, unlike override paths, which
    // begin below it. In the scene, "a/b" gives [3, 1] when a is the fourth root and b its second
    // child.
    if (path.empty()) return false;
    out.clear();
    std::size_t start = 0;
    const NodePlan* node = nullptr;
    std::optional<PlanCursor> cursor;
    while (true) {
        std::size_t slash = path.find('/', start);
        std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
        // Refuses "/a", "a//b" and "a/".
        if (part.empty()) return false;
        if (!node) {
            // A template has a single root, so the first name must be that root's and the index is
            // 0.
            if (s.templateRoot) {
                if (s.templateRoot->name != part) return false;
                node = s.templateRoot;
                out.push_back(0);
            } else {
                // The first root of each name, looked up by name: references are many.
                if (rootIndex_.empty())
                    for (std::size_t k = 0; k < sceneRoots_.size(); ++k) rootIndex_.emplace(sceneRoots_[k].name, k);
                // The index is filled at its first use in the second pass, when sceneRoots_ no
                // longer changes.
                auto it = rootIndex_.find(part);
                if (it == rootIndex_.end()) return false;
                node = &sceneRoots_[it->second];
                out.push_back(static_cast<std::uint32_t>(it->second));
            }
            // From here on the cursor does the walking, so names also find children that come from
            // templates or overrides.
            cursor.emplace(*node);
        } else {
            std::uint32_t k = 0;
            if (!cursor->down(part, k)) return false;
            out.push_back(k);
        }
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// The paths of every object below `root` ("prefix" + "a", "a/b", ...); only built when a name is
// wrong, and capped so a huge tree costs little even then.
static void pathsBelow(const PlanCursor& root, const std::string& prefix, std::vector<std::string>& out) {
    std::vector<std::pair<PlanCursor, std::string>> stack;
    auto pushChildren = [&stack](const PlanCursor& n, const std::string& at) {
        std::vector<const NodePlan*> kids;
        n.children(kids);
        for (std::size_t k = 0; k < kids.size(); ++k) {
            // Each child gets its own copy of the cursor. children() and down() number the
            // children alike, so kids[k] is the node this copy moves to.
            PlanCursor c = n;
            c.down(k);
            stack.emplace_back(std::move(c), at + kids[k]->name);
        }
    };
    pushChildren(root, prefix);
    // The limit counts everything already in `out`. When scopeNames adds root after root to one
    // list, the limit therefore holds for all of them together.
    while (!stack.empty() && out.size() < 20000) {
        // Taken off the stack by value, because pushChildren may move the stack's storage.
        auto [n, p] = std::move(stack.back());
        stack.pop_back();
        out.push_back(p);
        pushChildren(n, p + "/");
    }
}

std::vector<std::string> SceneCompiler::scopeNames(const Scope& s) const {
    // Every path and id a reference could have meant; only built when a reference is wrong.
    std::vector<std::string> out;
    // Ids are kept per file, so those of other scopes are filtered out: a reference could not use
    // them.
    for (auto& [id, e] : s.file->ids)
        if (e.scope == s.templateName) out.push_back(id);
    auto withRoot = [&out](const NodePlan& r) {
        out.push_back(r.name);
        pathsBelow(PlanCursor(r), r.name + "/", out);
    };
    if (s.templateRoot) withRoot(*s.templateRoot);
    else
        for (auto& r : sceneRoots_) withRoot(r);
    for (auto& n : templateOrder_) out.push_back(n);
    return out;
}

static std::optional<PlanCursor> planAt(const NodePlan& root, const std::vector<std::uint32_t>& path, std::size_t from) {
    // Walks down by indices. `from` is 1 for a path whose first index names the root itself, and 0
    // for a path that starts below a template's root.
    PlanCursor c(root);
    for (std::size_t i = from; i < path.size(); ++i)
        if (!c.down(path[i])) return std::nullopt;
    return c;
}

bool SceneCompiler::checkClass(const Scope& s, const RefTarget& target, const FieldType& t, const Json::Value& j,
                               const Where& where) {
    // Only a field that wants a component needs this check; an object reference or an empty one
    // passes.
    if (t.kind != FieldKind::Component || target.kind == RefTarget::Kind::Empty) return true;
    const ClassInfo* want = t.componentClass ? t.componentClass() : nullptr;
    if (!want) return true;
    std::vector<const ClassInfo*> classes;
    std::string what;
    if (target.kind == RefTarget::Kind::Local) {
        // The cursor also lists components added by overrides, so a reference to one of those is
        // accepted.
        auto n = s.templateRoot ? planAt(*s.templateRoot, target.path, 1) : planAt(sceneRoots_[target.path[0]], target.path, 1);
        if (n) n->classes(classes);
        what = "object";
    } else {
        // The plan comes from an earlier load or from this one. A template made in code has no
        // plan, so its real objects in the world are inspected instead.
        auto plan = library_ ? library_->templatePlan(target.templateName) : nullptr;
        auto it = templates_.find(target.templateName);
        if (!plan && it != templates_.end()) plan = it->second.plan;
        if (plan) {
            if (auto n = planAt(plan->root, target.path, 0)) n->classes(classes);
        } else if (SceneObject* o = world_.findTemplate(target.templateName)) {
            for (std::uint32_t i : target.path) o = o ? o->child(i) : nullptr;
            if (o)
                for (auto& c : o->components()) classes.push_back(&c->classInfo());
        }
        what = "template object";
    }
    // A component of a derived class satisfies the field too.
    for (auto* c : classes)
        if (c && c->isA(*want)) return true;
    std::string named = j.isObject() ? inQuotes(target.templateName) : j.isString() ? inQuotes(j.asString()) : describeJson(j);
    s.file->json->error(out_, j, prefixed(where, "the " + what + " " + named + " has no " + inQuotes(want->name) + " component"));
    return false;
}

bool SceneCompiler::resolveRef(const Scope& s, const Json::Value& j, const FieldType& t, const Where& where, RefTarget& out) {
    const JsonSource& src = *s.file->json;
    out = RefTarget{};
    // A null is a valid reference to nothing. The target stays empty, and resolveComponent makes
    // no slot for it.
    if (j.isNull()) return true;
    auto fromTemplate = [&](const std::string& name, const std::string& sub, const Json::Value& at) -> bool {
        std::shared_ptr<const TemplatePlan> plan = library_ ? library_->templatePlan(name) : nullptr;
        auto it = templates_.find(name);
        if (!plan && it != templates_.end()) {
            if (it->second.state != TemplateState::Done) return false;  // its own errors say why
            plan = it->second.plan;
        }
        // Null when a plan was found, so from here on exactly one of the two, plan or object, is
        // walked.
        SceneObject* made = plan ? nullptr : world_.findTemplate(name);
        if (!plan && !made) {
            std::vector<std::string> names = templateOrder_;
            if (library_)
                for (auto& n : library_->templateNames()) names.push_back(n);
            src.error(out_, at, prefixed(where, "unknown template " + inQuotes(name) + didYouMean(nearestName(name, names))));
            return false;
        }
        out.kind = RefTarget::Kind::Template;
        out.templateName = name;
        std::size_t start = 0;
        std::optional<PlanCursor> node;
        if (plan) node.emplace(plan->root);
        while (!sub.empty() && start <= sub.size()) {
            std::size_t slash = sub.find('/', start);
            std::string part = sub.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            bool found = false;
            if (node) {
                std::uint32_t k = 0;
                found = node->down(part, k);
                if (found) out.path.push_back(k);
            } else {
                // Takes the first child of that name, as the cursor does for plans.
                for (std::size_t k = 0; k < made->childCount() && !found; ++k)
                    if (made->child(k)->name() == part)
                        made = made->child(k), out.path.push_back(static_cast<std::uint32_t>(k)), found = true;
            }
            if (!found) {
                src.error(out_, at, prefixed(where, "template " + inQuotes(name) + " has no object " + inQuotes(sub) + " under its root"));
                return false;
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return true;
    };

    if (j.isObject()) {
        const Json::Value& tn = j["template"];
        const Json::Value& sub = j["path"];
        // Comparing the size refuses extra keys. It also refuses {"template": "a", "path": null},
        // which has two members where a missing path allows one.
        bool shapeOk = tn.isString() && (sub.isNull() || sub.isString()) && j.size() == (sub.isNull() ? 1u : 2u);
        if (!shapeOk) {
            src.error(out_, j, prefixed(where, "expected {\"template\": name} or {\"template\": name, \"path\": \"child/path\"}"));
            return false;
        }
        return fromTemplate(tn.asString(), sub.isString() ? sub.asString() : std::string(), tn);
    }
    std::string key;
    if (j.isString()) key = j.asString();
    else if (j.isInt()) key = std::to_string(j.asInt());
    else {
        src.error(out_, j, prefixed(where, "expected " + t.describe() + ", got " + describeJson(j)));
        return false;
    }
    // An id of this file first, then a path from a root object, then a template's name.
    auto id = s.file->ids.find(key);
    if (id != s.file->ids.end()) {
        // An id from another scope is an error at once and does not fall through to a path or a
        // template, because its indices count from a different root.
        if (id->second.scope != s.templateName) {
            src.error(out_, j, prefixed(where, "id " + inQuotes(key) + " belongs to " +
                                                   (id->second.scope.empty() ? std::string("the scene") : "template " + inQuotes(id->second.scope)) +
                                                   "; a reference stays inside its own " + (s.templateName.empty() ? "scene" : "template")));
            return false;
        }
        out.kind = RefTarget::Kind::Local;
        out.path = id->second.path;
        return true;
    }
    if (j.isString() && findPath(s, key, out.path)) {
        out.kind = RefTarget::Kind::Local;
        return true;
    }
    // A template's name alone means its root object. It comes last, so an object of the scope with
    // the same name wins.
    if (j.isString() && (templates_.count(key) || (library_ && library_->findTemplate(key)) || world_.findTemplate(key)))
        return fromTemplate(key, "", j);
    src.error(out_, j, prefixed(where, "no object with id or path " + inQuotes(key) + didYouMean(nearestName(key, scopeNames(s)))));
    return false;
}

void SceneCompiler::resolveComponent(const Scope& s, ComponentPlan& c, const Where& objWhere) {
    Where compWhere(&objWhere, "component", c.cls->name);
    for (auto& fp : c.fields) {
        if (!fp.reference || !fp.source) continue;
        Where where(&compWhere, "field", fp.field->name);
        const FieldType& t = fp.field->type;
        const Json::Value& j = *fp.source;
        auto one = [&](const Json::Value& v, const FieldType& type, int element) {
            RefSlot slot;
            slot.element = element;
            // The class check needs the resolved target, so it comes second. A reference that
            // fails either step has been dealt with and gets no slot.
            if (resolveRef(s, v, type, where, slot.target) && checkClass(s, slot.target, type, v, where) &&
                slot.target.kind != RefTarget::Kind::Empty)
                fp.refs.push_back(std::move(slot));
        };
        // Each list element has its own slot, and the slot's element number tells the builder
        // which entry to replace. A single reference uses -1, for the whole value.
        if (t.kind == FieldKind::List)
            for (Json::ArrayIndex i = 0; i < j.size(); ++i) one(j[i], *t.element, static_cast<int>(i));
        else
            one(j, t, -1);
    }
}

void SceneCompiler::resolveNode(const Scope& s, NodePlan& n, const std::string& parentPath) {
    std::string path = joinPath(parentPath, n.name);
    Where scopeWhere = s.where();
    Where where(s.templateName.empty() ? nullptr : &scopeWhere, "object", path);
    // Does not go down into the template of an instance: its references are resolved once, in the
    // template's own scope. What the instance overrides or adds is resolved here, in the scope
    // where the instance is written.
    for (auto& c : n.components) resolveComponent(s, c, where);
    for (auto& o : n.overrides) {
        for (auto& c : o.components) resolveComponent(s, c.plan, where);
        for (auto& ch : o.children) resolveNode(s, ch, joinPath(path, o.name));
    }
    for (auto& ch : n.children) resolveNode(s, ch, path);
}

static void forgetSources(NodePlan& n) {
    // Plans are shared and may be kept after the parsed documents are gone, so no pointer into the
    // JSON may stay. This must come after resolveNode, which still reads the sources.
    auto forget = [](ComponentPlan& c) {
        for (auto& f : c.fields) f.source = nullptr;
    };
    for (auto& c : n.components) forget(c);
    for (auto& o : n.overrides) {
        for (auto& c : o.components) forget(c.plan);
        for (auto& ch : o.children) forgetSources(ch);
    }
    for (auto& ch : n.children) forgetSources(ch);
}

// ---------------------------------------------------------------------------------------------

std::uint64_t SceneCompiler::sceneObjectCount() const {
    std::uint64_t n = 0;
    for (auto& r : sceneRoots_) n = saturatingAdd(n, r.objectCount);
    return n;
}

bool SceneCompiler::compile(const std::string& fileName, const std::string* text) {
    // Returns false only when there was no text to compile. Every other problem is left in out_
    // and the result is true, so a caller has to look at both.
    if (!text) {
        out_.error(fileName, 0, 0, "cannot read the file");
        return false;
    }
    SourceFile* main = addFile(fileName, *text, true);
    if (!main->json->ok()) return true;
    readIncludes(*main);
    // Past a file that is not JSON, every name it defines would be reported missing: its syntax
    // errors are the only true ones.
    for (auto& f : files_)
        if (!f->json->ok()) return true;
    // Each step covers all files before the next begins, so the order of includes does not matter:
    // a template may use a layer, an asset or another template from any of them.
    for (auto& f : files_) checkTopLevel(*f);
    for (auto& f : files_) readLayers(*f);
    for (auto& f : files_) readAssets(*f);
    for (auto& f : files_) collectTemplates(*f);

    const Json::Value& root = main->json->root();
    isScene_ = root.isMember("objects");
    // Without a name the file's own serves: "levels/one.json" becomes "one".
    sceneName_ = root["name"].isString() ? root["name"].asString() : fs::path(fileName).stem().string();

    // Pass one: every template and the scene's objects, values read and checked.
    for (auto& n : templateOrder_) {
        auto& ts = templates_.at(n);
        // An instance in an earlier template may have had this one compiled already.
        if (ts.state == TemplateState::Pending) compileTemplate(n, ts);
    }
    const Json::Value& objects = root["objects"];
    // The empty name and the null root mark the scene's scope, where the first index of a path
    // picks one of sceneRoots_.
    Scope scene{main, "", nullptr};
    if (objects.isArray()) {
        // Sized once, so a root that fails keeps its place and the index in the path stays the
        // index in the file.
        sceneRoots_.resize(objects.size());
        std::vector<std::uint32_t> path;
        for (Json::ArrayIndex i = 0; i < objects.size(); ++i) {
            path.assign(1, i);
            compileNode(scene, objects[i], path, "", sceneRoots_[i]);
        }
        if (sceneObjectCount() > options_.maxObjects)
            main->json->error(out_, main->json->keyOf(objects),
                              "the scene expands to more than " + std::to_string(options_.maxObjects) + " objects");
    }

    // Pass two: references, now that every tree is known.
    for (auto& n : templateOrder_) {
        auto& ts = templates_.at(n);
        // A failed template's tree may have gaps, and its own errors are already reported.
        if (ts.state != TemplateState::Done) continue;
        Scope s{ts.file, n, &ts.plan->root};
        resolveNode(s, ts.plan->root, "");
        forgetSources(ts.plan->root);
    }
    for (auto& r : sceneRoots_) resolveNode(scene, r, "");
    for (auto& r : sceneRoots_) forgetSources(r);
    return true;
}

}  // namespace rm::content
