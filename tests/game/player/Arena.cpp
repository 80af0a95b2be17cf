/*
 * Builds the small world the player tests run in: boxes to stand on, a player with cameras, weapon
 * holder and walker, and an input source that plays queued actions. Queued presses reach the
 * world's input only as it steps. The player has to be built before the holder's clips are asked
 * for, since they are read through a pointer set there.
 */
#include "Arena.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "game/player/FPSwalker2.h"
#include "game/player/PlayerDamageNew.h"

using namespace rm;

namespace playtest {

void ScriptedInput::feed(Input& input, std::uint64_t, double) {
    std::vector<Pending> later;
    for (auto& p : pending_) {
        // The count is tested before it drops, so 0 runs in this feed and 1 in the next.
        if (p.wait-- == 0) p.action(input);
        else later.push_back(std::move(p));
    }
    pending_ = std::move(later);
}

Arena::Arena() : world(WorldOptions{1, 0.02f, 0.02f}), physics(PhysicsWorld::of(world)), script(std::make_shared<ScriptedInput>()) {
    world.input().setSource(script);
}

SceneObject& Arena::box(const std::string& name, Vec3 centre, Vec3 size, const std::string& tag) {
    auto& o = world.createObject(name);
    o.setPosition(centre);
    o.setTag(tag);
    o.addComponent<BoxCollider>()->setSize(size);
    return o;
}

// The box is 1 thick, so its centre lies half a unit under the wanted top.
SceneObject& Arena::ground(float top) { return box("Ground", {0, top - 0.5f, 0}, {400, 1, 400}); }

SceneObject& Arena::player(Vec3 feet) {
    // The batch stays open until the walker has its references, so waking does not meet a
    // half-built player.
    world.beginAwakeBatch();
    auto& p = world.createObject("Player");
    p.setTag("Player");
    p.setPosition(feet + Vec3(0, 1.0f, 0));
    p.addComponent<CharacterCapsule>();
    p.addComponent<AudioSource>();
    health = p.addComponent<PlayerDamageNew>();
    health->hitPoints = 100;
    auto& main = world.createObject("Main Camera", &p);
    main.setTag("MainCamera");
    main.setLocalPosition({0, 0.7f, 0});
    auto& weapon = world.createObject("Weapon Camera", &main);
    weapon.setTag("WeaponCamera");
    weapon.setLocalPosition({0.1f, 0.7f, 0});
    auto& h = world.createObject("WeaponHolder", &main);
    auto* anim = h.addComponent<Animation>();
    for (auto* c : {&idle, &walk, &run, &crouchAim}) anim->addClip(c);
    anim->playAutomatically = false;
    auto* jumper = p.addComponent<Animation>();
    jumper->addClip(&jump);
    jumper->playAutomatically = false;
    walker = p.addComponent<FPSwalker2>();
    walker->playerWeapons = ObjectRef(h);
    walker->jumpAnimation = ObjectRef(p);
    world.endAwakeBatch();
    playerObject = &p;
    mainCamera = &main;
    weaponCamera = &weapon;
    holder = &h;
    return p;
}

void Arena::press(const std::string& button) {
    script->next([button](Input& in) { in.buttonDown(button); });
    // Waits one feed longer, so the button is held for a frame.
    script->next([button](Input& in) { in.buttonUp(button); }, 1);
}

void Arena::release(const std::string& button) {
    script->next([button](Input& in) { in.buttonUp(button); });
}

std::vector<std::string> Arena::holderClips() { return holder->getComponent<Animation>()->playingNames(); }

std::string Arena::holderMainClip() {
    auto* anim = holder->getComponent<Animation>();
    std::string best;
    // Below zero, so a playing clip of weight 0 can still be chosen. Equal weights keep the
    // earlier name, and with nothing playing the result is empty.
    float weight = -1;
    for (const auto& n : anim->playingNames())
        if (anim->state(n)->weight > weight) weight = anim->state(n)->weight, best = n;
    return best;
}

}  // namespace playtest
