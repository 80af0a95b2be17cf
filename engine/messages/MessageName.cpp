#include "engine/messages/MessageName.h"

#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace rm {
namespace {

// Looked up by the view itself, so a name of any length costs no copy.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Interner {
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> ids;
    std::deque<std::string> names{std::string()};  // deque: references stay valid as it grows
};

Interner& interner() {
    static Interner i;
    return i;
}

}  // namespace

MessageName::MessageName(std::string_view name) {
    if (name.empty()) return;
    auto& in = interner();
    auto it = in.ids.find(name);
    if (it != in.ids.end()) {
        id_ = it->second;
        return;
    }
    id_ = static_cast<std::uint32_t>(in.names.size());
    in.names.emplace_back(name);
    in.ids.emplace(std::string(name), id_);
}

const std::string& MessageName::str() const { return interner().names[id_]; }

std::uint32_t MessageName::count() { return static_cast<std::uint32_t>(interner().names.size()); }

std::uint32_t MessageName::find(std::string_view name) {
    auto& in = interner();
    auto it = in.ids.find(name);
    return it == in.ids.end() ? 0 : it->second;
}

}  // namespace rm
