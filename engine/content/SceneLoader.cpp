/*
 * Loads a scene, template file or manifest in two stages: the compiler turns text into plans and
 * collects errors, and the builder creates objects only if there were none. What the load brought
 * is handed to the world's asset store and content library after a successful build. Validation
 * takes the same path with a dry run in a throwaway world.
 */
#include "engine/content/SceneLoader.h"

#include "engine/content/AssetStore.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneCompiler.h"
#include "engine/core/World.h"

#include <exception>
#include <filesystem>

namespace rm {

SceneLoadResult loadSceneText(World& world, const std::string& text, const std::string& fileName,
                              const SceneLoadOptions& options) {
    SceneLoadResult r;
    content::SceneCompiler compiler(world, r.diagnostics, options);
    try {
        compiler.compile(fileName, &text);
    } catch (const std::exception& e) {
        // A fault of ours, not of the file; still a message rather than a crash.
        r.diagnostics.error(fileName, 0, 0, std::string("internal: reading stopped: ") + e.what());
    }
    // Filled in before the error check, so a failed load still reports its name, kind and files.
    r.sceneName = compiler.sceneName();
    r.isScene = compiler.isScene();
    for (auto& f : compiler.files()) r.files.push_back(f->canonical);
    if (!r.diagnostics.empty()) {
        r.diagnostics.sort();
        return r;
    }
    auto templates = compiler.newTemplates();
    // Each return below must close this batch.
    world.beginAwakeBatch();
    content::SceneBuilder builder(world, r.diagnostics);
    if (options.dryRun) {
        // Build without waking anything, so the checks that need built objects run too, then take
        // it all back: nothing awoke, so nothing ran.
        r.ok = builder.build(templates, compiler.sceneRoots(), fileName);
        builder.undo();
        world.endAwakeBatch();
        r.diagnostics.sort();
        return r;
    }
    if (!builder.build(templates, compiler.sceneRoots(), fileName)) {
        world.endAwakeBatch();
        return r;
    }
    // The world keeps what this load brought: a later scene that includes the same files uses it.
    auto& store = world.system<AssetStore>();
    // Moving the pointer keeps the asset at its address, so values that already point to it stay
    // valid.
    for (auto& [key, asset] : compiler.newAssets()) store.add(std::move(asset));
    auto& library = world.system<ContentLibrary>();
    for (auto& t : templates) library.addTemplate(t);
    for (auto& [name, layer] : compiler.newLayers()) library.setLayer(name, layer);
    // A scene's own file is not listed as loaded content; setScene records it instead. Its
    // includes are listed, as is a main file that is a template file or manifest.
    for (auto& f : compiler.files())
        if (!f->main || !compiler.isScene()) library.addFile(f->canonical);
    if (compiler.isScene()) library.setScene(compiler.sceneName(), compiler.mainFile().canonical);

    r.roots = builder.roots();
    r.objectCount = builder.objectCount();
    r.ok = true;
    if (world.tracing())
        world.trace("scene", {{"name", jsonString(r.sceneName)},
                              {"file", jsonString(fileName)},
                              {"objects", std::to_string(r.objectCount)}});
    // Closed only once the store and library are filled, so that anything woken here finds them
    // complete.
    world.endAwakeBatch();
    world.reserveForGrowth();
    return r;
}

SceneLoadResult loadScene(World& world, const std::string& path, const SceneLoadOptions& options) {
    std::string text;
    std::error_code ec;
    // The regular-file test turns away directories, and the error code keeps it from throwing.
    if (!std::filesystem::is_regular_file(path, ec) || !readFile(path, text)) {
        SceneLoadResult r;
        r.unreadable = true;
        r.diagnostics.error(path, 0, 0, "cannot read the file");
        return r;
    }
    return loadSceneText(world, text, path, options);
}

SceneLoadResult validateContentFile(const std::string& path) {
    // Destroyed on return. The result keeps no pointers into it, because a dry run leaves roots
    // empty.
    World scratch;
    SceneLoadOptions o;
    o.dryRun = true;
    return loadScene(scratch, path, o);
}

}  // namespace rm
