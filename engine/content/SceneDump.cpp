/*
 * Writes a world as JSON text in the shape of a scene file, and derives the state hash from that
 * same text. A first pass over the fields of live components finds the referenced objects that a
 * path cannot name; a second writes the object tree depth first into one string, giving those
 * objects an id. Sections registered by other subsystems are called last and share one "state"
 * object. Since the hash covers every byte, a change to spacing, key order or number format here
 * shifts the hashes too.
 */
#include "engine/content/SceneDump.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonText.h"
#include "engine/content/OutputFile.h"
#include "engine/core/World.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

namespace rm {

namespace {

// The map lives inside the function because registrars are static objects in other source files:
// whichever runs first constructs it, whatever the initialization order. Being sorted by name, it
// also keeps the order of sections independent of the order of registration.
std::map<std::string, DumpSection>& sections() {
    static std::map<std::string, DumpSection> s;
    return s;
}

// Paths join names with '/', so an object whose name is empty or contains one cannot be a step of
// a path.
bool nameable(const SceneObject& o) { return !o.name().empty() && o.name().find('/') == std::string::npos; }

// True when resolving o's path from `siblings` finds o itself: every name on the way is the first
// of its kind among its siblings.
bool pathFindsItself(const SceneObject& o, const std::vector<SceneObject*>& roots) {
    // Climbs from o to its root, looking at each level for the first live sibling of the same
    // name. With live siblings Crate, Lamp, Crate, the first Crate passes; the second fails, and
    // so does everything below it.
    for (const SceneObject* n = &o; n; n = n->parent()) {
        if (!nameable(*n)) return false;
        const std::vector<SceneObject*>& sib = n->parent() ? n->parent()->children() : roots;
        for (auto* s : sib) {
            if (s->destroyed()) continue;
            if (s->name() == n->name()) {
                if (s != n) return false;
                break;
            }
        }
    }
    return true;
}

// Holds the state of a single dump: the constructor gathers what the writing needs to look up,
// then run() writes. Depths count indent levels of two spaces.
class Dumper {
public:
    Dumper(World& w) : world_(w) {
        for (auto* r : w.roots())
            if (!r->destroyed()) roots_.push_back(r);
        std::vector<SceneObject*> all = w.allObjects();
        // This position becomes the number in an id, so the object at index 12 is "#12". Equal
        // runs hash alike only if allObjects() lists their objects in the same order.
        for (std::size_t i = 0; i < all.size(); ++i) index_[all[i]] = i;
        // Maps a template's root back to the name the library knows it by, which may differ from
        // the root object's own name. If two names lead to the same root, emplace keeps the first.
        if (auto* lib = w.findSystem<ContentLibrary>())
            for (auto& n : lib->templateNames())
                if (SceneObject* t = w.findTemplate(n)) templateNames_.emplace(t, n);
        // Objects that references cannot reach by path get an id.
        for (auto* o : all)
            for (auto& c : o->components())
                if (!c->destroyed())
                    for (auto& f : c->classInfo().fields) markIds(f.get(*c));
    }

    // Good for one call, as the text is moved out of out_ at the end.
    std::string run(const DumpOptions& options) {
        out_ += "{\n  \"name\": ";
        auto* lib = world_.findSystem<ContentLibrary>();
        out_ += jsonString(lib && !lib->sceneName().empty() ? lib->sceneName() : std::string("dump"));
        if (options.includes && lib && !lib->contentFiles().empty()) {
            out_ += ",\n  \"include\": [";
            bool first = true;
            for (auto& f : lib->contentFiles()) {
                std::string p = f;
                if (!options.relativeTo.empty()) {
                    std::error_code ec;
                    auto rel = std::filesystem::relative(f, options.relativeTo, ec);
                    // Where no relative path exists, as between two Windows drives, the path stays
                    // as the library gave it.
                    if (!ec && !rel.empty()) p = rel.string();
                }
                out_ += (first ? "" : ", ") + jsonString(p);
                first = false;
            }
            out_ += "]";
        }
        out_ += ",\n  \"objects\": [";
        for (std::size_t i = 0; i < roots_.size(); ++i) {
            out_ += i ? "," : "";
            object(*roots_[i], 2);
        }
        out_ += roots_.empty() ? "]" : "\n  ]";
        // Collected before writing so that the key is left out altogether when no section has
        // anything to say.
        Json::Value state(Json::objectValue);
        for (auto& [name, fn] : sections()) {
            Json::Value v = fn(world_);
            if (!v.isNull()) state[name] = std::move(v);
        }
        if (!state.empty()) {
            out_ += ",\n  \"state\": ";
            writeJson(out_, state, 1);
        }
        out_ += "\n}\n";
        return std::move(out_);
    }

private:
    // Marks the target of a reference, or of each reference in a list, however deeply nested.
    // Objects inside templates are passed over because reference() writes them by template name.
    void markIds(const Value& v) {
        if (auto r = v.as<ObjectRef>()) {
            SceneObject* t = r->get();
            if (t && !t->isTemplate() && !needsId_.count(t) && !pathFindsItself(*t, roots_)) needsId_[t] = true;
        } else if (auto l = v.as<ValueList>()) {
            for (auto& e : *l) markIds(e);
        }
    }

    void indent(int depth) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth * 2), ' ');
    }

    std::string vec(std::initializer_list<float> xs) {
        std::string s = "[";
        bool first = true;
        for (float x : xs) {
            s += (first ? "" : ", ") + jsonFloat(x);
            first = false;
        }
        return s + "]";
    }

    std::string euler(Quat q) {
        Vec3 e = math::eulerAngles(q);
        return "[" + jsonAngle(e.x) + ", " + jsonAngle(e.y) + ", " + jsonAngle(e.z) + "]";
    }

    // Gives null, a template form, an id or a plain path, in that order of preference.
    std::string reference(const ObjectRef& r) {
        SceneObject* t = r.get();
        if (!t) return "null";
        if (t->isTemplate()) {
            SceneObject* root = t;
            // Filled from the target upwards and joined in reverse: for Hinge under Frame under
            // the template's root it holds Hinge, Frame, and the path becomes Frame/Hinge. The
            // root's own name is not part of the path.
            std::vector<std::string> names;
            while (root->parent()) names.push_back(root->name()), root = root->parent();
            auto it = templateNames_.find(root);
            std::string name = it != templateNames_.end() ? it->second : root->name();
            // The name must lead back to this very root; otherwise null is written rather than a
            // reference to some other template.
            if (world_.findTemplate(name) != root) return "null";
            if (names.empty()) return "{\"template\": " + jsonString(name) + "}";
            std::string sub;
            for (auto n = names.rbegin(); n != names.rend(); ++n) sub += (sub.empty() ? "" : "/") + *n;
            return "{\"template\": " + jsonString(name) + ", \"path\": " + jsonString(sub) + "}";
        }
        // object() writes the id from the same two maps, so the reference and the id match.
        if (needsId_.count(t)) return jsonString("#" + std::to_string(index_[t]));
        return jsonString(t->path());
    }

    // Chooses the text by what the Value holds; the field type matters only for enum names and
    // list elements.
    std::string value(const Value& v, const FieldType& t) {
        struct V {
            Dumper& d;
            const FieldType& t;
            std::string operator()(std::monostate) const { return "null"; }
            std::string operator()(bool b) const { return b ? "true" : "false"; }
            std::string operator()(int i) const { return std::to_string(i); }
            std::string operator()(float f) const { return jsonFloat(f); }
            std::string operator()(const std::string& s) const { return jsonString(s); }
            std::string operator()(Vec2 v) const { return d.vec({v.x, v.y}); }
            std::string operator()(Vec3 v) const { return d.vec({v.x, v.y, v.z}); }
            std::string operator()(Quat q) const { return d.euler(q); }
            std::string operator()(Color c) const { return d.vec({c.r, c.g, c.b, c.a}); }
            std::string operator()(Rect r) const { return d.vec({r.x, r.y, r.width, r.height}); }
            // With the names Open and Shut, value 1 gives "Shut". A value outside the names, or a
            // type without enum info, is written as the bare number.
            std::string operator()(EnumValue e) const {
                if (t.enumInfo && e.value >= 0 && e.value < static_cast<int>(t.enumInfo->values.size()))
                    return jsonString(t.enumInfo->values[static_cast<std::size_t>(e.value)]);
                return std::to_string(e.value);
            }
            // A mask of layers 0 and 3 gives [0, 3]. The string already holds the bracket, so only
            // a size above 1 means that a layer came before.
            std::string operator()(LayerMask m) const {
                std::string s = "[";
                for (int l = 0; l < 32; ++l)
                    if (m.contains(l)) s += (s.size() > 1 ? ", " : "") + std::to_string(l);
                return s + "]";
            }
            std::string operator()(const ObjectRef& r) const { return d.reference(r); }
            std::string operator()(const Asset* a) const { return a ? jsonString(a->name) : "null"; }
            std::string operator()(const ValueList& l) const {
                const FieldType& e = t.element ? *t.element : t;
                std::string s = "[";
                for (std::size_t i = 0; i < l.size(); ++i) s += (i ? ", " : "") + d.value(l[i], e);
                return s + "]";
            }
        };
        return std::visit(V{*this, t}, v.v);
    }

    // Goes through the fields twice, because settable ones sit beside "type" while the rest share
    // one nested object; the first pass just notes that there are some. "enabled" ends without a
    // comma, so whatever follows begins with its own.
    void component(const Component& c, int depth) {
        const ClassInfo& info = c.classInfo();
        indent(depth);
        out_ += "{";
        indent(depth + 1);
        out_ += "\"type\": " + jsonString(info.name) + ",";
        indent(depth + 1);
        out_ += "\"enabled\": ";
        out_ += c.enabled() ? "true" : "false";
        bool anyState = false;
        for (auto& f : info.fields) {
            if (!f.settable) {
                anyState = true;
                continue;
            }
            out_ += ",";
            indent(depth + 1);
            out_ += jsonString(f.name) + ": " + value(f.get(c), f.type);
        }
        if (anyState) {
            out_ += ",";
            indent(depth + 1);
            out_ += "\"state\": {";
            bool first = true;
            for (auto& f : info.fields) {
                if (f.settable) continue;
                out_ += first ? "" : ",";
                first = false;
                indent(depth + 2);
                out_ += jsonString(f.name) + ": " + value(f.get(c), f.type);
            }
            indent(depth + 1);
            out_ += "}";
        }
        indent(depth);
        out_ += "}";
    }

    void object(const SceneObject& o, int depth) {
        indent(depth);
        out_ += "{";
        auto key = [&](const char* k, const std::string& v, bool comma = true) {
            indent(depth + 1);
            out_ += std::string("\"") + k + "\": " + v + (comma ? "," : "");
        };
        key("name", jsonString(o.name()));
        if (needsId_.count(&o)) key("id", jsonString("#" + std::to_string(index_[&o])));
        key("tag", jsonString(o.tag()));
        key("layer", std::to_string(o.layer()));
        key("active", o.activeSelf() ? "true" : "false");
        Vec3 p = o.localPosition(), s = o.localScale();
        key("position", vec({p.x, p.y, p.z}));
        key("rotation", euler(o.localRotation()));
        // Components and children are gathered before "scale" is written: it is the last plain key
        // and takes a comma only if a list follows.
        std::vector<const Component*> comps;
        for (auto& c : o.components())
            if (!c->destroyed()) comps.push_back(c.get());
        std::vector<const SceneObject*> kids;
        for (auto* ch : o.children())
            if (!ch->destroyed()) kids.push_back(ch);
        key("scale", vec({s.x, s.y, s.z}), !comps.empty() || !kids.empty());
        // Shares the bracket and comma handling between both lists. For children the writer is
        // object() itself, which is how the whole subtree gets written.
        auto list = [&](const char* k, const auto& items, auto write, bool comma) {
            if (items.empty()) return;
            indent(depth + 1);
            out_ += std::string("\"") + k + "\": [";
            for (std::size_t i = 0; i < items.size(); ++i) {
                out_ += i ? "," : "";
                (this->*write)(*items[i], depth + 2);
            }
            indent(depth + 1);
            out_ += comma ? "]," : "]";
        };
        list("components", comps, &Dumper::component, !kids.empty());
        list("children", kids, &Dumper::object, false);
        indent(depth);
        out_ += "}";
    }

    World& world_;
    std::string out_;
    std::vector<SceneObject*> roots_;
    std::unordered_map<const SceneObject*, std::size_t> index_;
    // Used as a set: presence is what counts.
    std::unordered_map<const SceneObject*, bool> needsId_;
    std::unordered_map<const SceneObject*, std::string> templateNames_;
};

}  // namespace

// Registering a name again replaces its earlier section.
void addDumpSection(const std::string& name, DumpSection section) { sections()[name] = std::move(section); }

std::string dumpWorld(World& world, const DumpOptions& options) { return Dumper(world).run(options); }

bool writeDump(World& world, const std::string& path) {
    DumpOptions o;
    std::error_code ec;
    // Made absolute first because a bare file name has an empty parent, and an empty relativeTo
    // would leave the include paths absolute.
    o.relativeTo = std::filesystem::absolute(std::filesystem::path(path), ec).parent_path().string();
    return OutputFile::write(path, dumpWorld(world, o));
}

std::uint64_t stateHash(World& world) {
    DumpOptions o;
    // Include paths depend on where the files lie, not on the state of the world.
    o.includes = false;
    std::string text = dumpWorld(world, o);
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The unsigned type matters: a signed char above 127 would be sign-extended and disturb the
    // upper bits of the hash.
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hashText(std::uint64_t hash) {
    // Room for 16 digits and the terminator.
    char b[20];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(hash));
    return b;
}

}  // namespace rm
