#include "game/player/PlayerShutdown.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace player {

bool isScripted(const rm::Component& c) {
    // Engine components live in the engine's namespace; everything else was written for the game.
    const char* mangled = c.classInfo().cppType.name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    if (status != 0 || !name) return true;
    return !std::string_view(name.get()).starts_with("rm::");
}

void switchOffScripts(rm::SceneObject& root) {
    for (rm::Component* c : root.getComponentsInChildren<rm::Component>())
        if (isScripted(*c)) c->setEnabled(false);
}

void switchOffRenderers(rm::SceneObject& root) {
    for (rm::Renderer* r : root.getComponentsInChildren<rm::Renderer>()) r->setEnabled(false);
}

}  // namespace player
