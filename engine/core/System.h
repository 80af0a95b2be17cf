#pragma once
// A subsystem of the world (physics, animation, sound, the GUI, the device, ...). The world calls
// these hooks at fixed points of the frame; see World::step for the order.
namespace rm {

class World;
class SceneObject;
class Component;

class System {
public:
    virtual ~System() = default;
    // Lower runs first among systems at the same hook.
    virtual int order() const { return 0; }
    virtual void beginFrame() {}                 // after input, before start entries
    virtual void physicsStep(float /*dt*/) {}   // after the physics-step entries of one step
    virtual void afterUpdate() {}               // after per-frame entries (animation advances here)
    virtual void afterRoutines() {}             // after routines and deferred calls
    virtual void beginGUI() {}                  // before the GUI-pass entries
    virtual void beforeGUIEntry(Component&) {}  // before each component's GUI-pass entry
    virtual void endGUI() {}
    virtual void endFrame() {}                  // after destruction of marked objects
    virtual void objectDestroyed(SceneObject&) {}
    virtual void objectActivationChanged(SceneObject&) {}

protected:
    explicit System(World& world) : world_(world) {}
    World& world_;
};

}  // namespace rm
