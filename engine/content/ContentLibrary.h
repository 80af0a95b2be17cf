#pragma once
// What a world has read from content files: template plans by name, layer names, the files already
// loaded (a second scene that includes them reuses what is there) and the current scene's name.
#include "engine/core/System.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

namespace content {
struct TemplatePlan;
}

class ContentLibrary : public System {
public:
    explicit ContentLibrary(World& w);
    ~ContentLibrary() override;

    // Template and manifest files read so far, canonical paths in the order they were loaded.
    const std::vector<std::string>& contentFiles() const { return files_; }
    bool hasFile(const std::string& canonical) const;
    void addFile(const std::string& canonical);

    const content::TemplatePlan* findTemplate(std::string_view name) const;
    std::shared_ptr<const content::TemplatePlan> templatePlan(std::string_view name) const;
    void addTemplate(std::shared_ptr<const content::TemplatePlan> plan);
    std::vector<std::string> templateNames() const;

    // Layer names set by content files ("Enemy": 8); "Default" is layer 0.
    const std::map<std::string, int, std::less<>>& layers() const { return layers_; }
    void setLayer(const std::string& name, int layer) { layers_[name] = layer; }

    const std::string& sceneName() const { return sceneName_; }
    const std::string& sceneFile() const { return sceneFile_; }
    void setScene(std::string name, std::string file) {
        sceneName_ = std::move(name);
        sceneFile_ = std::move(file);
    }

private:
    std::vector<std::string> files_;
    std::map<std::string, std::shared_ptr<const content::TemplatePlan>, std::less<>> templates_;
    std::map<std::string, int, std::less<>> layers_;
    std::string sceneName_, sceneFile_;
};

}  // namespace rm
