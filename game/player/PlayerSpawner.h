#pragma once
// Places a new player at one of several candidate places. Nothing calls it by itself; a level (or
// a restart of our own making) sends `SpawnPlayer` when it wants a fresh player.
#include "engine/core/Component.h"

#include <vector>

class PlayerSpawner : public rm::Component {
    RM_COMPONENT_CLASS(PlayerSpawner)
public:
    std::vector<rm::ObjectRef> destination;  // candidate places
    rm::ObjectRef Player;                    // the player's template

    // Returns the new player; nullptr without a template. With no usable destination the new
    // player stays at the origin.
    rm::SceneObject* SpawnPlayer();
};
