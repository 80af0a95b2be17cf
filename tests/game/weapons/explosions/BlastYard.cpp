/*
 * Sets up the small world in which explosions are tried out. Button and key calls are not applied
 * at once: they are stored as functions in a source shared with the world, which runs them when it
 * next feeds input. Blasts are built as templates from a registered class name and then spawned,
 * and probes turn the messages they receive into text that tests compare in order.
 */
#include "BlastYard.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

using namespace rm;

namespace blast_test {

RM_DESCRIBE(DamageProbe, "BlastTestDamageProbe") {
    c.method<&DamageProbe::ApplyDamage>("ApplyDamage");
    c.method<&DamageProbe::PlayerDamage>("PlayerDamage");
    c.method<&DamageProbe::Exploasion>("Exploasion");
}

namespace {
// The tolerance absorbs rounding in measured distances, so 49.9996 prints as "50" and matches the
// expected text, while 33.333 prints as "33.33".
std::string amount(float a) {
    // Whole amounts print bare; the rest with two decimals.
    if (std::abs(a - std::round(a)) < 1e-3f) return std::to_string(static_cast<int>(std::lround(a)));
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", static_cast<double>(a));
    return b;
}
}  // namespace

void DamageProbe::ApplyDamage(float a) { heard.push_back("ApplyDamage " + amount(a)); }
void DamageProbe::PlayerDamage(float a) { heard.push_back("PlayerDamage " + amount(a)); }
void DamageProbe::Exploasion() { heard.push_back("Exploasion"); }

void NextFrameInput::feed(Input& input, std::uint64_t, double) {
    // The list is emptied before its events run, so one that queues another leaves it for the
    // following feed and does not grow the vector being walked.
    auto now = std::move(next);
    next.clear();
    for (auto& f : now) f(input);
}

BlastYard::BlastYard()
    : world(WorldOptions{1, 0.02f, 0.02f}), physics(PhysicsWorld::of(world)), keys(std::make_shared<NextFrameInput>()) {
    world.input().setSource(keys);
}

void BlastYard::buttonDown(const std::string& name) {
    keys->next.push_back([name](Input& in) { in.buttonDown(name); });
}
void BlastYard::buttonUp(const std::string& name) {
    keys->next.push_back([name](Input& in) { in.buttonUp(name); });
}
void BlastYard::keyUp(const std::string& name) {
    // Press and release land in the same feed, so one call makes a complete tap.
    keys->next.push_back([name](Input& in) {
        in.keyDown(name);
        in.keyUp(name);
    });
}

SceneObject& BlastYard::box(const std::string& name, Vec3 centre, Vec3 size, SceneObject* parent) {
    auto& o = world.createObject(name, parent);
    o.setPosition(centre);
    o.addComponent<BoxCollider>()->setSize(size);
    return o;
}

SceneObject& BlastYard::crate(const std::string& name, Vec3 centre) {
    auto& o = box(name, centre, {1, 1, 1});
    o.addComponent<RigidBody>()->setMass(10);
    return o;
}

SceneObject& BlastYard::explosionTemplate(const std::string& className, const std::string& name) {
    auto& t = world.createTemplateObject(name);
    const ClassInfo* cls = ClassRegistry::instance().find(className);
    // An unregistered name gives a template without an explosion and no error here; a misspelling
    // shows only in the checks that follow.
    if (cls) t.addComponent(*cls);
    return t;
}

SceneObject* BlastYard::spawn(SceneObject& templ, Vec3 at) { return world.spawn(&templ, at, Quat(1, 0, 0, 0)); }

std::vector<SceneObject*> BlastYard::named(const std::string& name) const {
    std::vector<SceneObject*> out;
    for (auto* o : world.allObjects())
        if (o->name() == name && !o->destroyed()) out.push_back(o);
    return out;
}

}  // namespace blast_test
