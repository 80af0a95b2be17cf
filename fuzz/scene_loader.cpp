// Any bytes as a scene file: the loader reports errors or builds the scene, never crashes, never
// leaves a failed scene's objects behind; what it builds dumps to a file that loads again.
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        rm::log().setStdout(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    rm::SceneLoadOptions options;
    options.maxObjects = 20000;  // keeps a template explosion quick to refuse
    rm::World world;
    rm::SceneLoadResult r = rm::loadSceneText(world, text, "fuzz.json", options);
    if (!r.ok) {
        if (r.diagnostics.empty() || !world.allObjects().empty()) std::abort();
        for (auto& d : r.diagnostics.all())
            if (d.message.rfind("internal", 0) == 0) {
                std::fprintf(stderr, "%s\n", d.text().c_str());
                std::abort();
            }
        return 0;
    }
    // A template file or manifest given as text is no file on disk for a dump to include.
    if (!r.isScene) return 0;
    world.step();
    std::string dump = rm::dumpWorld(world);
    rm::World again;
    rm::SceneLoadResult back = rm::loadSceneText(again, dump, "dump.json", options);
    if (!back.ok) {
        std::fprintf(stderr, "%s\n%s\n", back.diagnostics.text().c_str(), dump.c_str());
        std::abort();
    }
    return 0;
}
