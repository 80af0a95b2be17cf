#pragma once
// Loading scene files into a world.
//
// A scene file names its root objects (with their components, field values and children), places
// copies of templates, and includes the template files and asset manifests it uses; see
// docs/scene-format.md. Loading reads and checks every file first and collects every error as
// "file:line:col: error: ..."; only a scene without errors is built. Building creates every object,
// then wires references, then runs the awake entries, so a scene never starts half-loaded.
#include "engine/content/Diagnostics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rm {

class World;
class SceneObject;

struct SceneLoadOptions {
    bool dryRun = false;                  // check everything, create nothing
    std::uint64_t maxObjects = 1000000;   // a scene (or template) that expands to more is refused
};

struct SceneLoadResult {
    bool ok = false;
    bool unreadable = false;  // the file asked for could not be read at all
    bool isScene = false;     // the file places objects (a template file or manifest does not)
    Diagnostics diagnostics;
    std::vector<SceneObject*> roots;  // the scene's root objects, in file order
    std::string sceneName;
    std::uint64_t objectCount = 0;  // scene objects created
    std::vector<std::string> files;  // every file this load read (the scene and its includes), canonical
};

// Loads a scene, template file or asset manifest. Template files and manifests add their templates
// and assets to the world; a file already loaded into this world is not read again.
SceneLoadResult loadScene(World& world, const std::string& path, const SceneLoadOptions& options = {});
// The same from text; `fileName` names it in errors and anchors its relative includes.
SceneLoadResult loadSceneText(World& world, const std::string& text, const std::string& fileName,
                              const SceneLoadOptions& options = {});
// Checks a file as `ravenmoor validate` does: a fresh world, nothing kept.
SceneLoadResult validateContentFile(const std::string& path);

}  // namespace rm
