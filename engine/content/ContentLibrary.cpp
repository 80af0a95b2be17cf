/*
 * Keeps what a world has read from content files, so later loads can look up templates and skip
 * files already listed.
 */
#include "engine/content/ContentLibrary.h"

#include "engine/content/ScenePlan.h"

#include <algorithm>

namespace rm {

ContentLibrary::ContentLibrary(World& w) : System(w) { layers_["Default"] = 0; }
ContentLibrary::~ContentLibrary() = default;

bool ContentLibrary::hasFile(const std::string& canonical) const {
    // A linear search, because the list keeps load order. Paths are compared as text, so callers
    // must pass the canonical form.
    return std::find(files_.begin(), files_.end(), canonical) != files_.end();
}

void ContentLibrary::addFile(const std::string& canonical) {
    if (!hasFile(canonical)) files_.push_back(canonical);
}

const content::TemplatePlan* ContentLibrary::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const content::TemplatePlan> ContentLibrary::templatePlan(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second;
}

void ContentLibrary::addTemplate(std::shared_ptr<const content::TemplatePlan> plan) {
    std::string n = plan->name;
    // Replaces a plan of the same name. A pointer from findTemplate() then dangles unless someone
    // holds the shared one from templatePlan().
    templates_[n] = std::move(plan);
}

std::vector<std::string> ContentLibrary::templateNames() const {
    std::vector<std::string> out;
    for (auto& [n, p] : templates_) out.push_back(n);
    return out;
}

}  // namespace rm
