/*
 * Keeps the player's hit points and runs the death that follows when they run out. Damage and
 * healing change `hitPoints` between frames, the frame update regenerates and caps them and counts
 * down the overlay's `time`, and the GUI pass draws both results. The maximum is taken from the
 * starting hit points, so the level must have set them before start() runs. A hit that leaves zero
 * or less starts the death routine, which switches the player off, waits and asks for the level
 * again; `callFunction` keeps it from running twice.
 */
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
    c.field("hitPoints", &PlayerDamageNew::hitPoints).means("hit points left; the level sets the start, which is also the maximum");
    c.field("TimeToRestart", &PlayerDamageNew::TimeToRestart).means("seconds from death to the level's restart");
    c.field("regenerationSkill", &PlayerDamageNew::regenerationSkill).means("hit points regained per second");
    c.field("shieldSkill", &PlayerDamageNew::shieldSkill).means("taken off every damage amount");
    c.field("painSound", &PlayerDamageNew::painSound).means("played on every hit that hurts");
    c.field("die", &PlayerDamageNew::die).means("played at death, when there is a dead replacement");
    c.field("deadReplacement", &PlayerDamageNew::deadReplacement).means("template left where the player died");
    c.field("explShake", &PlayerDamageNew::explShake).means("plays its clip \"exploasion\" on a blast");
    c.field("mySkin", &PlayerDamageNew::mySkin).means("skin of the health display; its first custom style draws the number");
    c.field("maxHitPoints", &PlayerDamageNew::maxHitPoints).means("the maximum, set at start to the starting hitPoints; health above it turns into score");
    c.field("damageTexture", &PlayerDamageNew::damageTexture).means("drawn over the screen after a hit, fading out");
    c.state("time", &PlayerDamageNew::time).means("seconds left of the overlay's fade");
    c.state("alpha", &PlayerDamageNew::alpha).means("the overlay's opacity");
    c.state("callFunction", &PlayerDamageNew::callFunction).means("the death routine has begun");
    c.state("radar", &PlayerDamageNew::radar).means("the radar display switched off at death");
    c.state("scoreManager", &PlayerDamageNew::scoreManager).means("the level's score manager, found when needed");
    // RigidController sends its landing damage by this text, so a renamed message has to change in
    // both places.
    c.method<&PlayerDamageNew::PlayerDamage>("PlayerDamage");
    c.method<&PlayerDamageNew::Medic>("Medic");
    c.method<&PlayerDamageNew::Exploasion>("Exploasion");
    c.method<&PlayerDamageNew::Die>("Die");
}

void PlayerDamageNew::start() {
    alpha = 0;
    // The cast drops a fraction: a start of 100.5 gives a maximum of 100, and the first update
    // then cuts the health to 100. A `maxHitPoints` set by the level is overwritten here.
    maxHitPoints = static_cast<int>(hitPoints);
}

void PlayerDamageNew::update() {
    float dt = world().time().deltaTime;
    if (time > 0) time -= dt;
    // The remaining time doubles as the opacity: a hit sets 2, so 1.5 seconds later alpha is 0.5.
    alpha = time;
    // Equality counts, so full health still regenerates and is cut back just below. With a skill
    // of 5 and a frame of 0.02 s the excess is 0.1, which truncates to 0 points.
    if (hitPoints <= static_cast<float>(maxHitPoints)) hitPoints += dt * static_cast<float>(regenerationSkill);
    if (hitPoints > static_cast<float>(maxHitPoints)) {
        // Only whole points of the excess are paid out; the fraction is simply lost.
        if (!scoreManager) scoreManager = Ref<ScoreManager>(ScoreManager::find(world()));
        // Without a score manager the excess is still cut off, just not paid out.
        if (ScoreManager* sm = scoreManager.get())
            sm->addScore(static_cast<int>(hitPoints - static_cast<float>(maxHitPoints)));
        hitPoints = static_cast<float>(maxHitPoints);
    }
}

// The shield is subtracted from each hit: 12 damage against a shield of 5 costs 7, while 5 or less
// costs nothing and gives neither sound nor overlay. A hit at exactly 0 still passes the first
// test, and Die's own guard then stops a second death.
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
    // Capping here keeps healing away from the excess branch in update(), so a medic at full
    // health earns no score.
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
    // The number is rounded for display only: 99.6 shows as 100, and 0.4 shows as 0 although the
    // player is still alive.
    gui.label({100, H - 50, 60, 60}, std::to_string(std::lround(hitPoints)), gui.customStyle(0));
    // Set after both labels, so the overlay's opacity does not fade the health text.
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
    // Set before anything else happens, so a second start of the routine neither counts another
    // death nor leaves another body.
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
    // Spawned after the scripts and renderers are switched off, so neither pass can reach the new
    // body.
    if (deadReplacement.isSet()) world().spawn(deadReplacement, me.position(), me.rotation());
    co_await waitSeconds(TimeToRestart);
    // The level starts again from its beginning. A world that was not started from a scene (a
    // test building its objects by hand) has nothing to reload and stays as it is.
    Device& device = world().system<Device>();
    // A restart is counted only when the device accepts the load request.
    if (!device.activeScene().empty() && device.requestLoad(device.activeScene())) world().system<RunCounters>().count("restarts");
}
