#pragma once
// A weapon holder with a manager and a few stand-in weapons that record what the manager asks of
// them, so the manager is tested without any real firearm.
#include "engine/core/World.h"
#include "engine/services/NotificationHub.h"
#include "game/weapons/WeaponIndex.h"
#include "game/weapons/WeaponManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace managertest {

// A weapon's behaviour: counts draws, put-aways and fire requests (only the held one may fire).
class StandInWeapon : public rm::Component {
    RM_COMPONENT_CLASS(StandInWeapon)
    int draws = 0;
    int deselects = 0;
    int fires = 0;
    void start() override { rm::NotificationHub::DefaultCenter(world()).AddObserver(this, "CheckFireSemi"); }
    void DrawWeapon() { ++draws; }
    void Deselect() { ++deselects; }
    void CheckFireSemi() { ++fires; }
};

// A second script on the same object, and one on a child model.
class StandInSway : public rm::Component {
    RM_COMPONENT_CLASS(StandInSway)
};

// Reads a field or state of any component through its class description, as a state dump does.
template <class T>
T fieldOf(const rm::Component& c, const std::string& name) {
    const rm::FieldInfo* f = c.classInfo().field(name);
    EXPECT_NE(f, nullptr) << name;
    if (!f) return T{};
    rm::Value v = f->get(c);
    const T* p = v.as<T>();
    EXPECT_NE(p, nullptr) << name;
    return p ? *p : T{};
}

// One scene per test (or per case of a table).
struct ManagerScene {
    rm::World world;
    rm::SceneObject* player = nullptr;
    rm::SceneObject* holder = nullptr;
    WeaponManager* manager = nullptr;
    std::vector<rm::SceneObject*> weapons;

    // A player with a holder, `count` weapons numbered 0.. under it, all carried, all in game.
    void build(int count) {
        player = &world.createObject("Player");
        player->setTag("Player");
        holder = &world.createObject("WeaponHolder", player);
        for (int i = 0; i < count; ++i) {
            auto& w = world.createObject("Weapon" + std::to_string(i), holder);
            w.addComponent<StandInWeapon>();
            w.addComponent<WeaponIndex>()->setWeapon = i;
            weapons.push_back(&w);
        }
        manager = holder->addComponent<WeaponManager>();
        for (auto* w : weapons) {
            manager->weaponsInUse.emplace_back(w);
            manager->weaponsInGame.emplace_back(w);
            manager->worldModels.emplace_back();  // filled by the tests that drop models
        }
    }

    StandInWeapon& weapon(int i) { return *weapons[static_cast<std::size_t>(i)]->getComponent<StandInWeapon>(); }
    int activeWeapon() const {
        int found = -1;
        for (std::size_t i = 0; i < weapons.size(); ++i)
            if (weapons[i]->activeSelf()) {
                if (found >= 0) return -2;  // more than one: never allowed
                found = static_cast<int>(i);
            }
        return found;
    }
    void runSeconds(double s) { world.runSeconds(s); }
    void post(const char* name) { rm::NotificationHub::DefaultCenter(world).PostNotification(nullptr, name); }
    // Start the scene and finish the first switch.
    void settle() {
        world.step();
        runSeconds(1.05);
    }
};

}  // namespace managertest
