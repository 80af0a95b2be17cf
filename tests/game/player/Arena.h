#pragma once
// Small physics worlds for the player and zombie tests: one physics step per frame (50 frames a
// second), static boxes, a player on foot with its cameras and weapon holder, and input scripted
// frame by frame.
#include "engine/animation/AnimationClip.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FPSwalker2;
class PlayerDamageNew;

namespace playtest {

// Presses and releases that must land in a given frame (held axes and buttons can be set on the
// world's input directly, since they last).
class ScriptedInput : public rm::InputSource {
public:
    void feed(rm::Input& input, std::uint64_t frame, double time) override;
    // Runs `action` in the feed `framesAhead` frames from now (0: the next frame).
    void next(std::function<void(rm::Input&)> action, int framesAhead = 0) {
        pending_.push_back({framesAhead, std::move(action)});
    }

private:
    struct Pending {
        int wait;
        std::function<void(rm::Input&)> action;
    };
    std::vector<Pending> pending_;
};

struct Arena {
    Arena();
    rm::World world;
    rm::PhysicsWorld& physics;
    std::shared_ptr<ScriptedInput> script;

    rm::SceneObject& box(const std::string& name, rm::Vec3 centre, rm::Vec3 size, const std::string& tag = "Untagged");
    rm::SceneObject& ground(float top = 0.0f);  // a wide slab whose top is at y = top

    // The player: a standing capsule (height 2, radius 0.5) whose feet are at `feet`, with the
    // walker, a sound source, the health at 100, the two cameras and the weapon holder.
    rm::SceneObject& player(rm::Vec3 feet);
    rm::SceneObject* playerObject = nullptr;
    FPSwalker2* walker = nullptr;
    PlayerDamageNew* health = nullptr;
    rm::SceneObject* mainCamera = nullptr;
    rm::SceneObject* weaponCamera = nullptr;
    rm::SceneObject* holder = nullptr;

    void press(const std::string& button);  // goes down in the next frame and up in the one after
    void release(const std::string& button);
    void steps(int n) { world.run(static_cast<std::uint64_t>(n)); }
    // The clips the weapon holder plays now (fading in or out included), and the one of them with
    // the most weight.
    std::vector<std::string> holderClips();
    std::string holderMainClip();

    rm::AnimationClip idle{"Idle", 1}, walk{"Walk", 1}, run{"Run", 1}, crouchAim{"CrouchAim", 1}, jump{"Jump", 0.5f};
};

}  // namespace playtest
