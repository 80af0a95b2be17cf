#include "game/player/PlayerDamageNew.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "game/enemies/ScoreManager.h"
#include "game/player/FullVolume.h"
#include "game/player/PlayerShutdown.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(PlayerDamageNew, "PlayerDamageNew") {
    c.about("The player's health: pain and death, regeneration and shield skills, the restart after dying.");
    c.field("hitPoints", &PlayerDamageNew::hitPoints);
    c.field("TimeToRestart", &PlayerDamageNew::TimeToRestart);
    c.field("regenerationSkill", &PlayerDamageNew::regenerationSkill);
    c.field("shieldSkill", &PlayerDamageNew::shieldSkill);
    c.field("painSound", &PlayerDamageNew::painSound);
    c.field("die", &PlayerDamageNew::die);
    c.field("deadReplacement", &PlayerDamageNew::deadReplacement);
    c.field("explShake", &PlayerDamageNew::explShake);
    c.field("mySkin", &PlayerDamageNew::mySkin);
    c.field("maxHitPoints", &PlayerDamageNew::maxHitPoints);
    c.field("damageTexture", &PlayerDamageNew::damageTexture);
    c.state("time", &PlayerDamageNew::time);
    c.state("alpha", &PlayerDamageNew::alpha);
    c.state("callFunction", &PlayerDamageNew::callFunction);
    c.state("radar", &PlayerDamageNew::radar);
    c.state("scoreManager", &PlayerDamageNew::scoreManager);
    c.method<&PlayerDamageNew::PlayerDamage>("PlayerDamage");
    c.method<&PlayerDamageNew::Medic>("Medic");
    c.method<&PlayerDamageNew::Exploasion>("Exploasion");
    c.method<&PlayerDamageNew::Die>("Die");
}

void PlayerDamageNew::start() {
    alpha = 0;
    maxHitPoints = static_cast<int>(hitPoints);
}

void PlayerDamageNew::update() {
    float dt = world().time().deltaTime;
    if (time > 0) time -= dt;
    alpha = time;
    if (hitPoints <= static_cast<float>(maxHitPoints)) hitPoints += dt * static_cast<float>(regenerationSkill);
    if (hitPoints > static_cast<float>(maxHitPoints)) {
        // Only whole points of the excess are paid out; the fraction is simply lost.
        if (!scoreManager) scoreManager = Ref<ScoreManager>(ScoreManager::find(world()));
        if (ScoreManager* sm = scoreManager.get())
            sm->addScore(static_cast<int>(hitPoints - static_cast<float>(maxHitPoints)));
        hitPoints = static_cast<float>(maxHitPoints);
    }
}

void PlayerDamageNew::PlayerDamage(int damage) {
    if (hitPoints < 0) return;
    int effective = damage - shieldSkill;
    if (effective <= 0) return;
    hitPoints -= static_cast<float>(effective);
    player::playAtFullVolume(object(), painSound);
    time = 2;
    if (hitPoints <= 0) startRoutine(Die());
}

void PlayerDamageNew::Medic(int medic) {
    hitPoints += static_cast<float>(medic);
    if (hitPoints > static_cast<float>(maxHitPoints)) hitPoints = static_cast<float>(maxHitPoints);
}

void PlayerDamageNew::Exploasion() {
    if (!explShake) return;
    if (auto* shake = explShake->getComponent<Animation>()) shake->play("exploasion");
}

void PlayerDamageNew::onGUI() {
    Gui& gui = world().system<Gui>();
    auto W = static_cast<float>(gui.screenWidth());
    auto H = static_cast<float>(gui.screenHeight());
    gui.setSkin(mySkin);
    gui.label({40, H - 50, 60, 60}, " Health: ");
    gui.label({100, H - 50, 60, 60}, std::to_string(std::lround(hitPoints)), gui.customStyle(0));
    gui.setColor({1, 1, 1, alpha});
    gui.drawTexture({0, 0, W, H}, damageTexture);
}

// The run's closing summary says how the player ended.
RM_SUMMARY_LINE(20, [](World& world) {
    SceneObject* p = world.findWithTag("Player");
    auto* h = p ? p->getComponent<PlayerDamageNew>() : nullptr;
    if (!h) return std::string();
    return "player health " + std::to_string(static_cast<long>(std::lround(h->hitPoints))) + " of " + std::to_string(h->maxHitPoints);
});

Routine PlayerDamageNew::Die() {
    if (callFunction) co_return;
    callFunction = true;
    world().system<RunCounters>().count("deaths");
    SceneObject& me = object();
    if (die && deadReplacement) AudioSource::playClipAtPoint(world(), die, me.position());
    player::switchOffScripts(me);
    player::switchOffRenderers(me);
    if (SceneObject* r = world().findWithTag("Radar")) {
        radar = ObjectRef(r);
        r->setActive(false);
    }
    if (deadReplacement.isSet()) world().spawn(deadReplacement, me.position(), me.rotation());
    co_await waitSeconds(TimeToRestart);
    // The level starts again from its beginning. A world that was not started from a scene (a
    // test building its objects by hand) has nothing to reload and stays as it is.
    Device& device = world().system<Device>();
    if (!device.activeScene().empty() && device.requestLoad(device.activeScene())) world().system<RunCounters>().count("restarts");
}
