/*
 * Switches off components across an object and its children, choosing them by their class's script
 * flag or by being renderers; nothing here switches them on again.
 */
#include "game/player/PlayerShutdown.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace player {

bool isScripted(const rm::Component& c) { return c.classInfo().script; }

void switchOffScripts(rm::SceneObject& root) {
    for (rm::Component* c : root.getComponentsInChildren<rm::Component>())
        if (isScripted(*c)) c->setEnabled(false);
}

void switchOffRenderers(rm::SceneObject& root) {
    for (rm::Renderer* r : root.getComponentsInChildren<rm::Renderer>()) r->setEnabled(false);
}

}  // namespace player
