/*
 * Holds the run-time side of the class descriptions: lookup of fields, methods and classes by
 * name, id or C++ type, and the wording used when a value or name is wrong. Descriptions are
 * completed first and then registered; the registry keeps only their addresses, so they must
 * outlive it. Lookups by name scan in order, while methods also have a table indexed by message
 * id.
 */
#include "engine/core/ClassInfo.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace rm {

namespace {
// "an AudioClip", "a Texture": type names read as words in the catalogue.
std::string withArticle(const std::string& noun) {
    // Goes by the first letter, not the sound; an empty noun gets "a ".
    bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + noun;
}
}  // namespace

std::string FieldType::describe() const {
    switch (kind) {
        case FieldKind::Bool: return "true or false";
        case FieldKind::Int: return "a whole number";
        case FieldKind::Float: return "a number";
        case FieldKind::String: return "a string";
        case FieldKind::Vec2: return "a vector [x, y]";
        case FieldKind::Vec3: return "a vector [x, y, z]";
        case FieldKind::Quat: return "Euler angles [x, y, z]";
        case FieldKind::Color: return "a colour [r, g, b] or [r, g, b, a]";
        case FieldKind::Rect: return "a rectangle [x, y, width, height]";
        // Values "Open" and "Shut" read: one of "Open", "Shut".
        case FieldKind::Enum: {
            std::string s = "one of";
            if (enumInfo)
                for (std::size_t i = 0; i < enumInfo->values.size(); ++i)
                    s += (i ? ", \"" : " \"") + enumInfo->values[i] + "\"";
            return s;
        }
        case FieldKind::LayerMask: return "a layer mask (a list of layer numbers or names)";
        case FieldKind::Object: return "an object reference (an id or a path)";
        case FieldKind::Component: {
            // The class is fetched through a function only now, so a description can name a class
            // whose own description is not built yet.
            const ClassInfo* c = componentClass ? componentClass() : nullptr;
            return "a reference to an object with " + withArticle(c ? c->name : std::string("component"));
        }
        case FieldKind::Asset: return "the name of " + withArticle(assetKind ? assetKind : "asset");
        // Nested lists describe themselves by recursion: a list of lists of floats reads "a list
        // of a list of a number".
        case FieldKind::List: return "a list of " + (element ? element->describe() : std::string("values"));
    }
    return "a value";
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Id 0 is taken to mean that no message has this name, so the table is not consulted.
const MethodInfo* ClassInfo::findMethod(std::string_view n) const {
    std::uint32_t id = MessageName::find(n);
    return id ? method(id) : nullptr;
}

// Compares addresses, which works because each class has a single description. A class counts as
// being itself.
bool ClassInfo::isA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

// Makes the table that method() indexes. Ids 3 and 7 give eight slots, six of them null; no
// methods at all give one null slot. The slots point into the methods vector, so adding to it
// afterwards could leave them dangling: call this again after any change.
void ClassInfo::finish() {
    std::uint32_t maxId = 0;
    for (auto& m : methods) maxId = std::max(maxId, m.message.id());
    byIdStore_.assign(maxId + 1, nullptr);
    for (auto& m : methods) byIdStore_[m.message.id()] = &m;
    byId_ = byIdStore_.data();
    idCount_ = static_cast<std::uint32_t>(byIdStore_.size());
}

ClassRegistry& ClassRegistry::instance() {
    // Built on first use, because registrars in other source files run during static
    // initialisation, in no fixed order between files.
    static ClassRegistry r;
    return r;
}

// The first class to take a name keeps it; a later one is reported on stderr and not added, so
// find() has one answer for each name.
void ClassRegistry::add(const ClassInfo& info) {
    for (auto* c : classes_)
        if (c->name == info.name) {
            std::fprintf(stderr, "ravenmoor: component name '%s' is registered twice (%s and %s)\n", info.name.c_str(),
                         c->cppName.c_str(), info.cppName.c_str());
            return;
        }
    classes_.push_back(&info);
}

const ClassInfo* ClassRegistry::find(std::string_view n) const {
    for (auto* c : classes_)
        if (c->name == n) return c;
    return nullptr;
}

const ClassInfo* ClassRegistry::findByType(std::type_index t) const {
    for (auto* c : classes_)
        if (c->cppType == t) return c;
    return nullptr;
}

std::string ClassRegistry::nearest(std::string_view n) const {
    std::vector<std::string> names;
    for (auto* c : classes_) names.push_back(c->name);
    return nearestName(n, names);
}

// Levenshtein distance with two rows instead of a full table: prev[j] is the cost of turning the
// first i - 1 characters of a into the first j of b. "Dor" to "Door" costs 1, one insertion.
static std::size_t editDistance(std::string_view a, std::string_view b, bool ignoreCase) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            char ca = a[i - 1], cb = b[j - 1];
            if (ignoreCase) {
                ca = static_cast<char>(std::tolower(static_cast<unsigned char>(ca)));
                cb = static_cast<char>(std::tolower(static_cast<unsigned char>(cb)));
            }
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca == cb ? 0 : 1)});
        }
        // The finished row becomes prev, which is why the result is read from there; with an empty
        // a it is simply the length of b.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// Judges by the demangled name, so rm::Door counts and game::Door does not. The demangler returns
// a malloc'd buffer, hence free as the deleter. A name that cannot be demangled gives false.
bool isEngineType(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name && std::string_view(name.get()).starts_with("rm::");
}

std::string nearestName(std::string_view name, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestD = SIZE_MAX, bestExact = SIZE_MAX;
    for (auto& c : candidates) {
        std::size_t d = editDistance(name, c, true);
        if (d > bestD) continue;
        // Names may differ in case alone ("Explosion-Advanced", "explosion-advanced"): between
        // equally close names, the one closer in case wins, so a slip is never "corrected" into
        // the other class.
        std::size_t exact = editDistance(name, c, false);
        // Here d is at most bestD, so a candidate wins by being closer, or equally close with a
        // better case match. On a full tie the earlier candidate stays.
        if (d < bestD || exact < bestExact) bestD = d, bestExact = exact, best = c;
    }
    // Only suggest a name that is plausibly what was meant.
    std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
    // A 4-letter name may be 2 edits away, a 12-letter one 4. With no candidates bestD is still
    // SIZE_MAX, so the answer is empty.
    return bestD <= limit ? best : std::string();
}

}  // namespace rm
