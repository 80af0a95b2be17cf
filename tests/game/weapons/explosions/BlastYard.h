#pragma once
// A small world for blasts: one physics step a frame (50 frames a second), boxes and trigger
// volumes placed by hand, and a probe that writes down every damage message that reaches it.
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace blast_test {

// Records "ApplyDamage 50", "PlayerDamage 50", "Exploasion" in the order they arrive.
class DamageProbe : public rm::Component {
    RM_COMPONENT_CLASS(DamageProbe)
public:
    std::vector<std::string> heard;
    void ApplyDamage(float amount);
    void PlayerDamage(float amount);
    void Exploasion();
};

// Input events that land in the next frame's input.
class NextFrameInput : public rm::InputSource {
public:
    void feed(rm::Input& input, std::uint64_t frame, double time) override;
    std::vector<std::function<void(rm::Input&)>> next;
};

struct BlastYard {
    BlastYard();
    // Down or up in the next frame.
    void buttonDown(const std::string& name);
    void buttonUp(const std::string& name);
    void keyUp(const std::string& name);
    rm::World world;
    rm::PhysicsWorld& physics;
    std::shared_ptr<NextFrameInput> keys;

    // A static box collider of `size` centred at `centre`.
    rm::SceneObject& box(const std::string& name, rm::Vec3 centre, rm::Vec3 size, rm::SceneObject* parent = nullptr);
    // A dynamic 1 m box of 10 kg.
    rm::SceneObject& crate(const std::string& name, rm::Vec3 centre);
    DamageProbe& probe(rm::SceneObject& on) { return *on.addComponent<DamageProbe>(); }
    // A template of an explosion of the given registered class (no collider of its own).
    rm::SceneObject& explosionTemplate(const std::string& className, const std::string& name = "Blast");
    rm::SceneObject* spawn(rm::SceneObject& templ, rm::Vec3 at);
    void frames(int n) { world.run(static_cast<std::uint64_t>(n)); }
    void seconds(double s) { world.runSeconds(s); }
    // The live objects of that name.
    std::vector<rm::SceneObject*> named(const std::string& name) const;
    int count(const std::string& name) const { return static_cast<int>(named(name).size()); }
};

}  // namespace blast_test
