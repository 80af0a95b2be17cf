#pragma once
// Looking around: a finger dragged across the view (anywhere that is not an on-screen button), or
// the mouse on desktop builds, turns the player about the vertical axis and tips the camera up and
// down. The walker moves along wherever the player faces.
#include "engine/core/Component.h"

#include <vector>

class TouchLook : public rm::Component {
    RM_COMPONENT_CLASS(TouchLook)
public:
    rm::ObjectRef player;          // turned left and right; this object when unset
    rm::ObjectRef cameraObject;    // tipped up and down; the child tagged "MainCamera" when unset
    float sensitivityX = 0.2f;     // degrees per pixel of drag
    float sensitivityY = 0.2f;
    float mouseSensitivity = 3.0f; // degrees per unit of the mouse axes
    float minimumY = -60.0f;       // pitch limits, degrees; positive looks down
    float maximumY = 60.0f;
    bool useMouse = true;

    // State.
    float yaw = 0.0f;
    float pitch = 0.0f;

    void start() override;
    void update() override;

    rm::SceneObject* playerObject() const;
    rm::SceneObject* camera() const;

private:
    std::vector<int> buttonFingers_;  // fingers that came down on a button: not drags
};
