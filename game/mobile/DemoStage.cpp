/*
 * Plays one stage of the demo by posting touches, keys and device events to a shared DemoInput, as
 * a person would make them. Each frame update() lifts the last tap, refreshes the figures for the
 * summary and hands over to the play routine chosen by `play`, until that routine or the time
 * limit calls leave(). From then on finished() tells the tour when it may go on, and sumUp()
 * reports. The figures are copied into members while the scene is active, so the summary needs
 * nothing from a scene that is gone. Keys and taps held down are tracked in flags, so that leaving
 * or being switched off can let go of them.
 */
#include "game/mobile/DemoStage.h"

#include "engine/core/Log.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/UIButton.h"
#include "engine/gui/UIRect.h"
#include "engine/physics/RigidBody.h"
#include "engine/services/AdWrapper.h"
#include "engine/services/AlertDialogs.h"
#include "game/enemies/ScoreManager.h"
#include "game/mobile/DemoInput.h"
#include "game/mobile/DemoText.h"
#include "game/mobile/DemoPilot.h"
#include "game/player/PlayerDamageNew.h"
#include "game/vehicles/CarController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace rm;
using demo::fixed;

RM_DESCRIBE(DemoStage, "DemoStage") {
    c.about("One stage of the demo tour: what the pilot does in one scene, through touches, keys and device events.");
    c.field("scene", &DemoStage::scene).means("the scene it plays in, by its name in the scene table");
    c.field("play", &DemoStage::play).means("what it does there: menu, level, weaponmenu, camerafeed or drive");
    c.field("seconds", &DemoStage::seconds).means("game seconds it lasts at most (a level's and a drive's length)");
    c.field("taps", &DemoStage::taps).means("menu: captions of the GUI buttons it taps, in turn");
    c.field("tapGap", &DemoStage::tapGap).means("seconds between two taps");
    c.field("exit", &DemoStage::exit).means("path of the button it taps to leave; empty: the tour loads the next scene");
    c.field("unlock", &DemoStage::unlock).means("weaponmenu: unlock the first locked weapon by a rewarded video; off: only look");
    c.field("watchSeconds", &DemoStage::watchSeconds).means("weaponmenu: seconds the rewarded video plays before it completes");
    c.field("turnDegrees", &DemoStage::turnDegrees).means("camerafeed: how far the phone is turned each way, degrees");
    c.field("driveRoute", &DemoStage::driveRoute).means("drive: points the car is driven through in turn, round and round");
    c.field("arriveDistance", &DemoStage::arriveDistance).means("drive: metres from a route point that count as there");
    c.field("cornerSpeed", &DemoStage::cornerSpeed).means("drive: metres per second above which it lifts off for a sharp turn");
    c.field("topSpeed", &DemoStage::topSpeed).means("drive: metres per second it keeps under");
    c.state("startedAt", &DemoStage::startedAt).means("game time the stage began");
    c.state("tapsDone", &DemoStage::tapsDone).means("menu: taps made");
    c.state("unlocks", &DemoStage::unlocks).means("weapons unlocked in this stage");
    c.state("unlockedWeapon", &DemoStage::unlockedWeapon).means("the weapon number unlocked, -1 none");
    c.state("distance", &DemoStage::distance).means("metres the car was driven");
    c.state("routeIndex", &DemoStage::routeIndex).means("drive: the route point it drives to");
    c.state("leaving", &DemoStage::leaving).means("done playing: tapped its exit or handed over");
    c.state("result", &DemoStage::result).means("what it saw happen last");
    // Each check adds its own problem, so one pass reports them all. The last two depend on
    // `play`: playMenu() has nothing to tap without captions, and playDrive() takes an index
    // modulo the route's length, which must not be 0.
    c.validate([](const DemoStage& s, std::vector<FieldProblem>& out) {
        if (s.scene.empty()) out.push_back({"scene", "a stage needs the scene it plays in"});
        if (s.seconds <= 0) out.push_back({"seconds", "must be above 0"});
        if (s.tapGap < 0) out.push_back({"tapGap", "must not be negative"});
        if (s.watchSeconds < 0) out.push_back({"watchSeconds", "must not be negative"});
        if (s.arriveDistance <= 0) out.push_back({"arriveDistance", "must be above 0 metres"});
        if (s.play == StagePlay::menu && s.taps.empty()) out.push_back({"taps", "a menu stage taps at least one button"});
        if (s.play == StagePlay::drive && s.driveRoute.empty()) out.push_back({"driveRoute", "a drive needs points to drive through"});
    });
}

namespace {

// Press and release must name the same finger, or the touch would stay down; tapAt(), update() and
// onDisable() share this one.
constexpr int kStageFinger = 4;

Vec2 middleOf(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

// Drops the height, so that slopes count neither in the distance driven nor in the steering angle.
Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

// Wording for the log, with spaces, unlike the names the scene file uses. The return after the
// switch only serves a value outside the enum.
const char* playName(StagePlay p) {
    switch (p) {
    case StagePlay::menu: return "menu";
    case StagePlay::level: return "level";
    case StagePlay::weaponmenu: return "weapon menu";
    case StagePlay::camerafeed: return "camera feed";
    case StagePlay::drive: return "drive";
    }
    return "";
}

// A weapon cell of the menu's grid still showing its lock picture.
bool locked(const SceneObject& cell) {
    // A cell without the icon counts as not locked. A caller that wants open weapons must
    // therefore also check that the icon exists, or plain buttons would pass for weapons.
    SceneObject* lock = cell.find("lock-icon");
    return lock && lock->activeSelf();
}

}  // namespace

void DemoStage::say(std::string_view text) const { demo::say(time().time, text); }

void DemoStage::start() {
    input_ = DemoInput::over(input());
    startedAt = static_cast<float>(time().time);
    // The kill counter is not reset here, so its value now is the baseline that sumUp() subtracts.
    killsAtStart_ = kills_ = world().system<RunCounters>().value("kills");
    // The first tap waits one gap too: a stage begun at 10 s with a gap of 0.6 taps at 10.6 s at
    // the earliest.
    nextTap_ = startedAt + tapGap;
    say(std::string("Stage: the ") + playName(play) + " in " + scene);
    observe();
}

// A stage can be switched off with a finger or key still down, and its update() no longer runs to
// lift them. `input_` is null until start() has run, hence the check.
void DemoStage::onDisable() {
    if (tapDown_ && input_) input_->touchUp(kStageFinger);
    tapDown_ = false;
    releaseKeys();
}

// A replaced scene ends the stage at once, whether or not it was leaving. After an exit tap it
// waits for that change, but gives up after 3 seconds if the button led nowhere; without an exit
// tap there is nothing to wait for, and the tour can go on immediately.
bool DemoStage::finished() const {
    if (world().system<Device>().activeScene() != scene) return true;
    if (!leaving) return false;
    return !exitTapped_ || time().time - leftAt_ > 3.0;
}

// Only presses. The finger stays down until the next update() or onDisable() sees `tapDown_` and
// lifts it.
void DemoStage::tapAt(Vec2 at) {
    input_->touchDown(kStageFinger, at);
    tapDown_ = true;
}

// A button found by its path, hit in its middle: a retained UI button's rectangle or a screen
// texture's.
bool DemoStage::tapObject(const std::string& path) {
    SceneObject* o = world().find(path);
    if (!o) return false;
    // The UI rectangle wins if the object has both components. False means there was no such
    // object or nothing on it to aim at, and no touch was made.
    if (auto* r = o->getComponent<UIRect>()) {
        tapAt(middleOf(r->rect));
        return true;
    }
    if (auto* t = o->getComponent<ScreenTexture>()) {
        tapAt(middleOf(t->pixelInset));
        return true;
    }
    return false;
}

// `byTap` says that the tap just made is itself the way out, as with a menu's last button, so
// `exit` is not tapped as well. Otherwise `exit` is tried; if it is empty or not found,
// `exitTapped_` stays false and finished() turns true at once.
void DemoStage::leave(bool byTap) {
    leaving = true;
    leftAt_ = time().time;
    releaseKeys();
    if (byTap) {
        exitTapped_ = true;
        return;
    }
    if (!exit.empty()) {
        if (tapObject(exit)) {
            say("taps " + exit);
            exitTapped_ = true;
        } else {
            say("no button \"" + exit + "\" to leave by");
        }
    }
}

// What the summary reports, read while the scene is still there.
void DemoStage::observe() {
    World& w = world();
    kills_ = w.system<RunCounters>().value("kills");
    if (ScoreManager* s = ScoreManager::find(w)) {
        hasScore_ = true;
        score_ = s->currentScore;
        rank_ = s->rank;
        // The best score only rises, and keeps the rank that went with it. If 500 falls back to 0
        // after a death, `score_` is 0 while `bestScore_` stays 500.
        if (score_ > bestScore_) bestScore_ = score_, bestRank_ = rank_;
    }
    // Only the first player health component is read. The flag tells sumUp() that there was a
    // player at all, since a health of 0 means dead.
    for (PlayerDamageNew* h : w.objectsOfType<PlayerDamageNew>()) {
        hasHealth_ = true;
        health_ = h->hitPoints;
        maxHealth_ = h->maxHitPoints;
        break;
    }
    if (auto* pilot = getComponent<DemoPilot>()) shots_ = pilot->shotsByKind;
}

void DemoStage::update() {
    // Done before the scene check below, so the finger is lifted even when the tap has already
    // brought in another scene.
    if (tapDown_) {  // a tap is one frame's touch
        input_->touchUp(kStageFinger);
        tapDown_ = false;
    }
    // In another scene the figures must stay as last seen, and no input may be made there.
    if (world().system<Device>().activeScene() != scene) return;
    // Runs before the check for leaving, so that the figures stay current while an exit tap takes
    // effect.
    observe();
    if (leaving) return;
    // For a level, a drive or a camera feed this is the normal end. For the two menus it means
    // they did not get through, which is why only they log it.
    if (time().time - startedAt >= seconds) {
        if (play != StagePlay::level && play != StagePlay::drive && play != StagePlay::camerafeed)
            say("the stage runs out of time");
        leave(false);
        return;
    }
    switch (play) {
    case StagePlay::menu: playMenu(); break;
    case StagePlay::level: break;  // the pilot on this object plays
    case StagePlay::weaponmenu: playWeaponMenu(); break;
    case StagePlay::camerafeed: playCameraFeed(); break;
    case StagePlay::drive: playDrive(); break;
    }
}

// The buttons as drawn in the last GUI pass, found by their captions.
void DemoStage::playMenu() {
    if (tapsDone >= static_cast<int>(taps.size()) || time().time < nextTap_) return;
    const std::string& caption = taps[static_cast<std::size_t>(tapsDone)];
    // Needed to turn the height round: on a screen 720 high, a button at y 100 with height 40 is
    // touched at 720 - 120 = 600.
    const int h = world().system<Device>().screenHeight();
    for (const GuiDrawItem& item : world().system<Gui>().drawList()) {
        // The caption must match exactly. If no button does, nothing changes and the next frame
        // looks again, until the stage's time is up.
        if (item.kind != GuiItemKind::Button || item.text != caption) continue;
        // GUI rectangles run from the top left, touches from the bottom left.
        tapAt({item.rect.x + item.rect.width * 0.5f, static_cast<float>(h) - (item.rect.y + item.rect.height * 0.5f)});
        say("taps \"" + caption + "\"");
        result = "tapped " + caption;
        ++tapsDone;
        nextTap_ = time().time + tapGap;
        // The last caption is taken as the way out of the scene, so no `exit` button is tapped
        // after it.
        if (tapsDone == static_cast<int>(taps.size())) leave(true);
        return;
    }
}

// Runs from the top every frame and takes the first step that applies, so the order matters: a
// dialog is dealt with before a video, and both before the cell is looked at or tapped again.
// Progress is kept in `cell_`, `answered_`, `shownAt_` and `completed_`. A request for a video is
// answered even while the wait for `nextTap_` holds back the rest.
void DemoStage::playWeaponMenu() {
    World& w = world();
    double now = time().time;
    AdWrapper* ads = AdWrapper::instance(w);
    AlertDialogs& dialogs = AlertDialogs::of(w);
    // The simulated network answers the menu's request for a video.
    if (ads && !adAnswered_ && ads->rewarded().state == AdState::Loading) {
        input_->post({"ad", {"rewarded", "loaded"}});
        adAnswered_ = true;
        say("the ad network has a rewarded video ready");
    }
    if (now < nextTap_) return;
    if (!unlock) {
        std::string open;
        // An open weapon is a button that has a lock icon which is switched off. Buttons with no
        // such icon are not listed.
        for (UIButton* b : w.objectsOfType<UIButton>())
            if (b->object().find("lock-icon") && !locked(b->object())) open += (open.empty() ? "" : ", ") + b->object().name();
        result = "open: " + (open.empty() ? std::string("none") : open);
        say("the weapon menu shows open: " + (open.empty() ? std::string("none") : open));
        leave(false);
        return;
    }
    // A dialog on top is answered once: "Yes" to the offer, its one button to any other.
    if (const AlertDialogs::Dialog* top = dialogs.top()) {
        // The answered dialog may still be on top in later frames; its id keeps it from being
        // answered twice, while a following dialog with another id gets its own answer.
        if (top->id != answered_) {
            bool hasYes = std::find(top->buttons.begin(), top->buttons.end(), "Yes") != top->buttons.end();
            std::string answer = hasYes ? "Yes" : top->buttons.empty() ? std::string() : top->buttons.front();
            say("answers \"" + answer + "\" to \"" + top->title + "\"");
            input_->post({"dialog", {answer}});
            answered_ = top->id;
        }
        return;
    }
    if (ads && ads->shownKind() == "rewarded") {
        // -1 means the video has not been seen yet. The watching time counts from the first frame
        // it shows: seen at 20 s with `watchSeconds` 3, it is completed at 23 s.
        if (shownAt_ < 0) {
            shownAt_ = now;
            say("watches the rewarded video");
        }
        if (!completed_ && now - shownAt_ >= watchSeconds) {
            input_->post({"ad", {"rewarded", "completed"}});
            completed_ = true;
            say("the video plays to its end");
        }
        return;
    }
    // `cell_` is set only once a locked cell was picked, so an icon that is now off means the
    // unlock took place during this stage.
    if (cell_ && !locked(*cell_)) {
        if (unlocks == 0) {
            unlocks = 1;
            if (auto* b = cell_->getComponent<UIButton>()) unlockedWeapon = b->argument;
            result = cell_->name() + " unlocked";
            say("the " + cell_->name() + " is unlocked");
        }
        leave(false);
        return;
    }
    if (!cell_) {
        for (UIButton* b : w.objectsOfType<UIButton>())
            if (locked(b->object())) {
                // Remembered across frames, so that the check above looks at the same cell that
                // was tapped.
                cell_ = b->object();
                break;
            }
        if (!cell_) {
            result = "nothing locked";
            say("every weapon is open already");
            leave(false);
            return;
        }
    }
    // The cell again after a video that did not come, or for the first time.
    if (auto* r = cell_->getComponent<UIRect>(); r && !tapDown_) {
        tapAt(middleOf(r->rect));
        say("taps the locked " + cell_->name());
        // Clears the last viewing, so another video is timed from its own start.
        shownAt_ = -1;
        completed_ = false;
        // Gives the menu time to react before the next step: a gap of 0.6 gives 1.8, raised to 2
        // seconds, and a gap of 1 gives 3.
        nextTap_ = now + std::max(2.0f, tapGap * 3);
    }
}

// Turning the phone: the gyroscope's attitude swings left and right and tips a little.
void DemoStage::playCameraFeed() {
    double t = time().time - startedAt;
    // One swing to both sides and back takes about 5.2 seconds (2π / 1.2), with the first peak of
    // `turnDegrees` near 1.3 s. The tilt below is slower, about 9 seconds, so the two do not move
    // in step.
    float yaw = turnDegrees * static_cast<float>(std::sin(t * 1.2));
    float pitch = 10.0f * static_cast<float>(std::sin(t * 0.7));
    input_->post({"gyro", {fixed(pitch, 3), fixed(yaw, 3), "0"}});
    // The attitude is posted every frame, but the result text changes about once a second.
    // `lastGyro_` is in seconds since the stage began, with -1 before the first.
    if (lastGyro_ < 0 || t - lastGyro_ >= 1.0) {
        lastGyro_ = t;
        result = "the phone turned to " + fixed(yaw, 0) + " degrees";
    }
}

// Lifts only the keys this stage holds and clears the flags, so a second call, from onDisable()
// after leave(), does nothing.
void DemoStage::releaseKeys() {
    if (!input_) return;
    if (steerLeft_) input_->keyUp("a");
    if (steerRight_) input_->keyUp("d");
    if (throttle_) input_->keyUp("w");
    if (braking_) input_->keyUp("s");
    steerLeft_ = steerRight_ = throttle_ = braking_ = false;
}

// Round the route: steer at the next point, full throttle, off the throttle for a sharp turn at
// speed.
void DemoStage::playDrive() {
    if (!car_) {
        for (CarController* c : world().objectsOfType<CarController>()) {
            car_ = c->object();
            // Starts the measurement at the car's own position; otherwise the first frame would
            // add its distance from the origin.
            lastCar_ = car_->position();
            // The town gives no way into the car: it answers its keys wherever the player stands.
            say("drives the " + car_->name() + " by its keys, from the roadside");
            break;
        }
        if (!car_) {
            result = "no car";
            say("there is no car to drive");
            leave(false);
            return;
        }
    }
    SceneObject& car = *car_;
    distance += math::length(flat(car.position() - lastCar_));
    lastCar_ = car.position();
    Vec3 point = driveRoute[static_cast<std::size_t>(routeIndex) % driveRoute.size()];
    if (math::length(flat(point - car.position())) < arriveDistance) {
        // Wraps to the first point: with 4 points, index 3 is followed by 0. The new point is used
        // in this same frame, so the car does not steer at the one it has reached.
        routeIndex = (routeIndex + 1) % static_cast<int>(driveRoute.size());
        point = driveRoute[static_cast<std::size_t>(routeIndex)];
    }
    Vec3 to = flat(point - car.position());
    Vec3 ahead = flat(car.forward());
    float off = 0;
    // A direction of almost no length cannot be normalized; the car then counts as heading
    // straight for the point.
    if (math::length(to) > 0.01f && math::length(ahead) > 0.01f) {
        Vec3 n = math::normalized(to), f = math::normalized(ahead);
        // The angle itself has no side, so the sign of the cross product gives it: facing (0, 0,
        // 1) with the point towards (1, 0, 0) yields 1, which is positive and presses "d".
        off = math::angle(f, n) * (f.z * n.x - f.x * n.z >= 0 ? 1.0f : -1.0f);  // + to the right
    }
    float speed = 0;
    if (auto* body = car.getComponent<RigidBody>()) speed = math::length(body->velocity());
    double now = time().time;
    // Against a wall: back out, steering the other way, for a while.
    if (throttle_ && speed < 0.5f) {
        // `throttle_` still holds last frame's key here. A car pulling away is slow as well, so
        // only more than 1.5 seconds of it count as stuck: slow from 30 s on, it backs up from
        // just after 31.5 s for 2 seconds.
        if (stuckSince_ < 0) stuckSince_ = now;
        if (now - stuckSince_ > 1.5) {
            reverseUntil_ = now + 2.0;
            stuckSince_ = -1;
            say("backs the car off the wall");
        }
    } else {
        stuckSince_ = -1;
    }
    bool reversing = now < reverseUntil_;
    bool left = off < -4, right = off > 4;
    // In reverse the same wheel position swings the nose the other way, so the keys change sides
    // to keep turning towards the point.
    if (reversing) std::swap(left, right);
    // With the default speeds of 10 and 16, at 12 m/s an angle of 20 keeps the throttle, 35 lifts
    // off, and 55 brakes as well.
    bool lift = speed > topSpeed || (std::abs(off) > 30 && speed > cornerSpeed);
    bool brake = !reversing && std::abs(off) > 50 && speed > cornerSpeed;
    // Sends a key event only when the wanted state differs from the held one, and records it in
    // the flag that releaseKeys() relies on.
    auto key = [&](bool want, bool& down, const char* name) {
        if (want == down) return;
        if (want) input_->keyDown(name);
        else input_->keyUp(name);
        down = want;
    };
    key(left, steerLeft_, "a");
    key(right, steerRight_, "d");
    key(!reversing && !lift && !brake, throttle_, "w");
    // "s" both brakes and reverses. The line above rules out both cases, so "w" and "s" are never
    // held together.
    key(reversing || brake, braking_, "s");
    result = fixed(distance, 0) + " m driven";
}

// Uses the figures observe() took last, so it also works once the scene has been replaced.
// `number` counts from 1, as the tour passes it.
void DemoStage::sumUp(int number) {
    double now = time().time;
    log().info("Stage " + std::to_string(number) + ", the " + playName(play) + " in " + scene + ", after " +
               fixed(now - startedAt, 2) + " s of game time");
    // With 12 kills at the stage's start and 15 now, it reports 3.
    log().info("  kills: " + std::to_string(kills_ - killsAtStart_));
    std::string score = "  score: " + std::to_string(score_) + ", rank: " + std::to_string(rank_);
    // A death starts the level's score again: the best of the stage is told too.
    if (bestScore_ > score_) score += " (best " + std::to_string(bestScore_) + ", rank " + std::to_string(bestRank_) + ", before a death)";
    log().info(hasScore_ ? score : "  score: none kept here");
    log().info("  shots by weapon kind: " + (shots_.empty() ? std::string("none") : shots_));
    // The weapon number is added only when one was recorded; -1 stands for none, so 0 is a valid
    // number.
    log().info("  unlocks: " + std::to_string(unlocks) +
               (unlockedWeapon >= 0 ? " (weapon " + std::to_string(unlockedWeapon) + ")" : std::string()));
    log().info("  distance driven: " + fixed(distance, 0) + " m");
    log().info(hasHealth_ ? (health_ > 0 ? "  player health: " + fixed(health_, 0) + " of " + std::to_string(maxHealth_)
                                         : std::string("  player: dead"))
                          : "  player: none here");
}
