#pragma once
// What both health components do to the player at death: the game's own behaviours stop (the
// walker, the weapons in hand, the health itself), while the engine's parts (capsule, colliders,
// sound sources) stay, so the body keeps its place in the world and its sounds can finish.
namespace rm {
class Component;
class SceneObject;
}  // namespace rm

namespace player {

// A component of the game itself, as opposed to one the engine provides.
bool isScripted(const rm::Component& c);

// Switches off every scripted component on `root` and its active descendants.
void switchOffScripts(rm::SceneObject& root);
// Hides every renderer on `root` and its active descendants.
void switchOffRenderers(rm::SceneObject& root);

}  // namespace player
