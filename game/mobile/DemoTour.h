#pragma once
// The demo pilot's tour of the whole game: its stages (DemoStage objects, children of the tour's
// object) in turn, each in its own scene, in one run. The tour's object is kept across scene loads:
// scenes come and go under it, and it switches on the stage whose scene is loaded. A stage leaves
// its scene the way a person does (a tap on "New Game", on the weapon menu's exit, on the camera
// feed's button); where the game has no way from one scene to the next (from a level to the weapon
// menu) the tour loads the next stage's scene by name, as starting the app at that scene would.
//
// It starts by posting `deviceEvents` (the phone it runs on: cameras, a gyroscope), one timeline
// event each ("gyroscope present", "cameras rear:Back"). After the last stage it writes the tour's
// summary and ends the run. Listing fewer stages plays just those, each from its own scene.
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

class DemoInput;

class DemoTour : public rm::Component {
    RM_COMPONENT_CLASS(DemoTour)
public:
    std::vector<rm::ObjectRef> stages;
    std::vector<std::string> deviceEvents;

    // State.
    int stage = 0;           // the stage under way
    bool loadAsked = false;  // its scene was asked for
    bool over = false;

    void awake() override;
    void start() override;
    void update() override;
    void OnApplicationQuit();

private:
    void say(std::string_view text) const;
    void end();

    std::shared_ptr<DemoInput> input_;
    double startedAt_ = 0;
};
