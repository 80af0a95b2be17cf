/*
 * Keeps the player's hit points and shows them. Messages change the value, update() regenerates it
 * and switches the overlay, and lateUpdate() then sizes the bar from the result. The hit that
 * takes the value below 0 starts Die(), and later hits are ignored as long as it stays there.
 */
#include "game/player/PlayerDamage.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "game/player/FullVolume.h"
#include "game/player/PlayerShutdown.h"

using namespace rm;

RM_DESCRIBE(PlayerDamage, "PlayerDamage") {
    c.about("The older player health: a health bar texture, a damage overlay, pain sounds by the size of the hit.");
    c.field("maximumHitPoints", &PlayerDamage::maximumHitPoints).means("the maximum: the bar is full there; health may still rise above it");
    c.field("hitPoints", &PlayerDamage::hitPoints).means("hit points left; the level sets the start; below 0 the player dies");
    c.field("regenerationSpeed", &PlayerDamage::regenerationSpeed).means("hit points regained per second, while between 0 and 200");
    c.field("painLittle", &PlayerDamage::painLittle).means("pain sound of a small hit");
    c.field("painBig", &PlayerDamage::painBig).means("pain sound of a hit above 100 or one that leaves less than a fifth of the maximum");
    c.field("die", &PlayerDamage::die).means("played at death");
    c.field("deadReplacement", &PlayerDamage::deadReplacement).means("template left where the player died");
    c.field("healthGUI", &PlayerDamage::healthGUI).means("the health bar's screen texture");
    c.field("damage", &PlayerDamage::damage).means("the object whose screen texture is the damage overlay, on at 198 or less");
    c.field("explShake", &PlayerDamage::explShake).means("plays its clip \"exploasion\" on a blast");
    c.state("gotHitTimer", &PlayerDamage::gotHitTimer).means("game time before which no pain sound plays");
    c.state("healthGUIWidth", &PlayerDamage::healthGUIWidth).means("the full bar's width, pixels, taken when the object wakes");
    // The registered name is the one the walker broadcasts for a harmful fall, so renaming either
    // side breaks fall damage.
    c.method<&PlayerDamage::TakeDamage>("PlayerDamage");
    c.method<&PlayerDamage::Medic>("Medic");
    c.method<&PlayerDamage::Exploasion>("Exploasion");
    c.method<&PlayerDamage::Die>("Die");
}

namespace {
ScreenTexture* overlayOf(const ObjectRef& o) { return o ? o->getComponent<ScreenTexture>() : nullptr; }
}  // namespace

void PlayerDamage::awake() {
    // The width set in the level stands for full health and must be read before lateUpdate() first
    // overwrites it.
    if (ScreenTexture* bar = healthGUI.get()) healthGUIWidth = bar->pixelInset.width;
}

void PlayerDamage::update() {
    // This version regenerates up to a fixed 200, whatever its maximum says.
    if (hitPoints > 0 && hitPoints < 200) hitPoints += world().time().deltaTime * regenerationSpeed;
    if (ScreenTexture* overlay = overlayOf(damage)) {
        overlay->setEnabled(true);
        // The limit lies just under the 200 where regeneration stops, so the overlay goes away
        // shortly before healing ends.
        if (hitPoints > 198) overlay->setEnabled(false);
    }
}

void PlayerDamage::lateUpdate() {
    ScreenTexture* bar = healthGUI.get();
    if (!bar) return;
    // At 150 of 200 points, a bar 100 pixels wide becomes 75. The clamp keeps it from growing past
    // full or turning negative, and a maximum of 0 gives an empty bar instead of a division by
    // zero.
    float share = maximumHitPoints > 0 ? math::clamp01(hitPoints / maximumHitPoints) : 0.0f;
    bar->pixelInset.width = healthGUIWidth * share;
}

void PlayerDamage::TakeDamage(int amount) {
    // Keeps the death routine from starting again on hits that land after the fatal one.
    if (hitPoints < 0) return;
    hitPoints -= static_cast<float>(amount);
    double now = world().time().time;
    if (now > gotHitTimer && painLittle && painBig) {
        // Judged after the subtraction: with a maximum of 200, a hit of 10 that leaves 35 is
        // already big, because 35 is below 40.
        const AudioClip* pain = amount > 100 || hitPoints < maximumHitPoints * 0.2f ? painBig : painLittle;
        player::playAtFullVolume(object(), pain);
        // Silence lasts two to three clip lengths from now: a 1.5 second clip at time 10 blocks
        // the next until somewhere between 13 and 14.5.
        gotHitTimer = static_cast<float>(now) + random().range(2.0f, 3.0f) * pain->length;
    }
    // At exactly 0 the player lives on.
    if (hitPoints < 0) startRoutine(Die());
}

void PlayerDamage::Medic(int medic) {
    // The test comes before the addition, so 50 points at 200 give 250, and the next pack adds
    // nothing until health is back at the maximum or below.
    if (hitPoints <= maximumHitPoints) hitPoints += static_cast<float>(medic);
}

void PlayerDamage::Exploasion() {
    if (!explShake) return;
    if (auto* shake = explShake->getComponent<Animation>()) shake->play("exploasion");
}

Routine PlayerDamage::Die() {
    world().system<RunCounters>().count("deaths");
    SceneObject& me = object();
    // The death sound needs a replacement as well; without one the player dies silently.
    if (die && deadReplacement) AudioSource::playClipAtPoint(world(), die, me.position());
    if (deadReplacement.isSet()) world().spawn(deadReplacement, me.position(), me.rotation());
    // Comes after the sound and the spawn, which take their place from the player.
    player::switchOffScripts(me);
    co_await waitSeconds(2.0f);
}
