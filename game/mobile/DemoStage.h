#pragma once
// One stage of the demo tour (DemoTour): what the pilot does in one scene, set in the tour's scene
// file. Its object stays off until the tour reaches it with its scene loaded; then it plays, as a
// person would, through touches, keys and the device's own events only:
//   menu        taps the GUI buttons captioned `taps`, in turn (the last, "New Game", leaves)
//   level       a DemoPilot on the same object fights; the stage ends after `seconds`
//   weaponmenu  taps the first locked weapon cell, answers the dialog "Yes", watches the rewarded
//               video for `watchSeconds`, answers "Ok" to the congratulations; with `unlock`
//               off it only looks which weapons are open
//   camerafeed  turns the phone to and fro by `turnDegrees` (gyroscope events)
//   drive       drives the level's car through `driveRoute` with W, A and D (S to brake for a
//               sharp turn, and to back off a wall it ran into)
// A stage leaves by tapping the button at `exit` (a UI button's or a screen texture's object) or,
// with none, hands over to the tour, which loads the next stage's scene itself. It ends when its
// scene is replaced, or `seconds` after it began (a stage that cannot finish gives up).
//
// Headless, nobody runs the simulated ad network: the weapon menu stage answers its requests
// itself, as a test timeline does ("ad rewarded loaded" when a video is asked for, "ad rewarded
// completed" once watched).
//
// When it ends it writes its summary to the log: game time, kills, score and rank, shots by
// weapon kind, unlocks, distance driven, the player's health.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <memory>
#include <string>
#include <vector>

class DemoInput;

enum class StagePlay : std::int32_t { menu, level, weaponmenu, camerafeed, drive };
RM_ENUM(StagePlay, "menu", "level", "weaponmenu", "camerafeed", "drive")

class DemoStage : public rm::Component {
    RM_COMPONENT_CLASS(DemoStage)
public:
    std::string scene;
    StagePlay play = StagePlay::level;
    float seconds = 60;
    std::vector<std::string> taps;
    float tapGap = 0.6f;
    std::string exit;
    bool unlock = true;
    float watchSeconds = 3;
    float turnDegrees = 60;
    std::vector<rm::Vec3> driveRoute;
    float arriveDistance = 10;
    float cornerSpeed = 10;
    float topSpeed = 16;

    // State.
    float startedAt = 0;
    int tapsDone = 0;
    int unlocks = 0;
    int unlockedWeapon = -1;
    float distance = 0;
    int routeIndex = 0;
    bool leaving = false;
    std::string result;  // what it saw happen, for dumps

    void start() override;
    void update() override;
    void onDisable() override;

    // Over: its scene was replaced, its exit led nowhere for a while, or it handed over.
    bool finished() const;
    // The stage's summary, numbered in the tour.
    void sumUp(int number);

private:
    void say(std::string_view text) const;
    void tapAt(rm::Vec2 at);
    bool tapObject(const std::string& path);
    void leave(bool byTap);
    void observe();
    void playMenu();
    void playWeaponMenu();
    void playCameraFeed();
    void playDrive();
    void releaseKeys();

    std::shared_ptr<DemoInput> input_;
    bool tapDown_ = false;
    double nextTap_ = 0, leftAt_ = 0, shownAt_ = -1, lastGyro_ = -1;
    bool exitTapped_ = false;
    bool adAnswered_ = false, completed_ = false;
    std::uint64_t answered_ = 0;  // the dialog answered last
    rm::ObjectRef cell_;
    // What the summary reports, taken while the scene is there.
    std::int64_t killsAtStart_ = 0, kills_ = 0;
    bool hasScore_ = false, hasHealth_ = false;
    int score_ = 0, rank_ = 0, bestScore_ = 0, bestRank_ = 0, maxHealth_ = 0;
    float health_ = 0;
    std::string shots_;
    rm::ObjectRef car_;
    rm::Vec3 lastCar_{0.0f};
    double stuckSince_ = -1, reverseUntil_ = 0;
    bool steerLeft_ = false, steerRight_ = false, throttle_ = false, braking_ = false;
};
