#pragma once
// The demo pilot plays a level the way a person does, through the touch screen, the walking axes
// and the desktop buttons and keys ("Fire" to use things and throw grenades, "Fire1" for the
// rocket launcher and the breath-hold rifle, "Fire2", E and "Reload" for that rifle) only: it
// drags a finger across the view to turn toward the nearest enemy it can see, fires the weapon in
// hand the way that weapon is fired (the fire button held for firearms, the shotgun, the scoped
// rifle and the knife; "Fire" held and let go to throw; "Fire1" held for rockets; for the
// breath-hold rifle "Fire2" held to aim, E once it is in the sights, then one press of "Fire1"
// a shot), taps the aim button for far targets (the scoped rifle always aims), taps the mode
// button after a number of shots in one mode and for a far target when the second mode is a
// launcher (never at a target closer than a safe distance), taps reload when the magazine is
// empty, taps the next-weapon button when a weapon is spent (and after a while with one weapon,
// hurrying past those it has fired in the level, to use them all), walks to ammunition, health
// and weapons lying in the level and taps pick-up while looking at them, and otherwise walks a
// route; no step takes it nearer a mine it sees, nor backwards into a ladder. Before fighting
// (but for an enemy close by, or one far enough for the launcher in hand) it goes up to the
// things it is told to use first (a door, a lift's button) and uses each once with "Fire" when
// the use ray's hint comes on; a lift's button that rides on the lift's deck it presses from the
// deck, and it stands still while the deck carries it. It never calls a weapon or the manager: every
// action goes through the buttons' rectangles, the desktop inputs and the view-turning drag, so
// the whole chain from touch to score runs.
//
// It decides in its late entry, when the frame's shots, hits and moves are done, and queues the
// next frame's input into the input source it installed over the level's own (a timeline, if
// any); the touches therefore arrive at the start of the next frame, like a person's.
//
// What it reads, as a player reads the screen: its weapon's ammunition and whether it is ready,
// the player's health, where enemies and pick-ups are and whether a line of sight reaches them.
//
// What it plays with may be set in the scene; whatever is left unset it finds in the level when it
// starts (the first view turner, weapon manager, player health, use ray and touch buttons), and
// the route and the things to use may be named by path (`routeByName`, `useFirstByName`) for a
// pilot that comes from another scene (the tour's, kept across loads). Such a pilot finds them
// again when the level is loaded anew after a death.
//
// With `demoSeconds` set it ends the run after that much game time and writes a summary to the
// log: game time, kills, score and rank, shots fired, reloads, swaps and pick-ups, and the
// player's health or death. A run that quits first gets the summary too. The counts are kept for
// the whole run, so a level restarted after a death goes on counting.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {
class ScreenTexture;
}
class DemoInput;
class FPSCcameraScript;
class LiftTriggerScript;
class Medic;
class Pickup;
class PlayerDamageNew;
class ScoreManager;
class TouchLook;
class WeaponManager;
class WeaponScriptNEW;
class ZombieDamage;

class DemoPilot : public rm::Component {
    RM_COMPONENT_CLASS(DemoPilot)
public:
    // Who plays: the view turner on the player, the weapon manager, the player's health.
    rm::Ref<TouchLook> look;
    rm::Ref<WeaponManager> weapons;
    rm::Ref<PlayerDamageNew> health;
    // The buttons it touches, by their screen textures; a touch lands in the middle of each.
    rm::Ref<rm::ScreenTexture> fireButton;
    rm::Ref<rm::ScreenTexture> reloadButton;
    rm::Ref<rm::ScreenTexture> swapButton;
    rm::Ref<rm::ScreenTexture> pickupButton;
    rm::Ref<rm::ScreenTexture> aimButton;
    rm::Ref<rm::ScreenTexture> modeButton;
    // The player's use ray, and what to go up to and use with it first (doors, lift buttons), in
    // turn, before anything but first aid: the pilot walks at each until the ray's hint comes on
    // and presses "Fire" once, as a person taps to use what they face.
    rm::Ref<FPSCcameraScript> useRay;
    std::vector<rm::ObjectRef> useFirst;
    std::vector<std::string> useFirstByName;  // the same by object path, found when it starts
    // Where the turning finger may go (pixels, origin bottom left): clear of every button.
    rm::Rect dragArea;

    float sightRange = 40;         // metres; farther zombies are ignored
    rm::LayerMask sightMask;       // what blocks or ends a line of sight
    float turnSpeed = 240;         // degrees per second the finger turns the view at most
    float scanSpeed = 60;          // degrees per second it looks around with nothing to do
    float aimTolerance = 2;        // degrees off the target at which it still fires
    float keepDistance = 10;       // walks toward a target farther than this
    float retreatDistance = 4;     // backs away from a target nearer than this
    std::vector<rm::ObjectRef> route;  // walked in turn while nothing needs doing
    std::vector<std::string> routeByName;  // the same by object path, found when it starts
    float arriveDistance = 1.5f;   // metres from a route point or pick-up that count as there
    float swapEvery = 0;           // seconds with one weapon, no zombie in sight, before trying the next; 0 never
    float swapInFight = 0;         // seconds with one weapon in a fight before trying the next; 0 never
    int modeEvery = 0;             // shots in one fire mode before tapping the mode button; 0 never
    float aimDistance = 0;         // aims (the aim button) at targets farther than this; 0 never
    float blastDistance = 7;       // explosives only at targets at least this far
    float throwPower = 0.8f;       // share of the full charge at which a grenade is let go
    float fetchAfter = 0;          // seconds into the level after which untried weapons lying about come before fighting; 0 never
    float idleReload = 0.5f;       // with no zombie in sight, reloads a magazine below this fraction
    float mineDistance = 4.5f;     // metres it keeps from a mine it sees (beyond the blast of the game's mines)
    float lowHealth = 50;          // hit points below which it goes for health
    int lowAmmo = 1;               // spare magazines (or projectiles) at or below which it goes for ammunition
    float tapGap = 0.3f;           // seconds between two taps
    float demoSeconds = 0;         // game seconds after which it sums up and ends the run; 0 never

    // State.
    int shotsFired = 0;
    int kills = 0;
    int reloads = 0;
    int swaps = 0;
    int pickups = 0;
    int hitsTaken = 0;
    int deaths = 0;
    std::string shotsByKind;  // "firearm (auto) 40, shotgun 3", in the order first fired
    std::string doing;  // what it is about, for dumps: "fight", "reload", "pick-up", "route", ...
    rm::ObjectRef target;
    int routeIndex = 0;
    int used = 0;  // entries of useFirst done
    bool over = false;

    void start() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;

    // The summary it writes at the end of the demo.
    void Summary();
    void OnApplicationQuit();

private:
    struct Plan {
        bool turn = false;
        float yaw = 0, pitch = 0;  // wanted view, degrees (TouchLook's yaw and pitch)
        bool fire = false;         // the fire button held
        bool throwHeld = false;    // "Fire" held to charge a grenade
        bool rocketHeld = false;   // "Fire1" held
        bool sightsHeld = false;   // "Fire2" held (the breath-hold rifle's aim)
        bool shot = false;         // "Fire1" pressed once (a breath-hold rifle's shot)
        bool breath = false;       // E pressed once (its breath hold)
        bool reload = false;       // "Reload" pressed once (its reload)
        rm::ScreenTexture* tap = nullptr;
        float vertical = 0, horizontal = 0;
    };
    // The weapon in an object, whatever its class, as the pilot reads it off the screen.
    struct Arm {
        enum Kind { None, Firearm, Shotgun, Scoped, BreathHold, Melee, Grenade, Rocket } kind = None;
        rm::SceneObject* object = nullptr;
        bool ready = false;       // drawn and not busy
        int rounds = 0;           // what can be fired now
        int spare = 0;            // what a reload brings
        float range = 0;
        bool explosive = false;   // keep blastDistance
        bool aims = false, aimed = false;
        bool modes = false;       // a firearm with a second mode
        std::string_view label;   // the kind, for the shots by kind (a literal)
        explicit operator bool() const { return kind != None; }
    };
    struct Shots {
        rm::ObjectRef weapon;
        int bullets = 0, projectiles = 0, attacks = 0;
        bool attacking = false;
    };
    struct Known {  // an enemy it has seen alive, to count it when it is gone
        rm::ObjectRef body;
        std::string name;
    };

    void say(std::string_view text) const;
    void count();
    bool alive() const;
    void bind();
    void begin();
    static Arm armOf(rm::SceneObject* o);
    static bool hasAmmo(const Arm& a);
    Arm hand() const;
    Arm nextWeapon() const;  // in the slot a tap on the swap button draws
    Arm armAt(std::size_t slot) const;
    bool anotherArmed() const;
    void countShot(std::string_view kind, int n);
    void countShots();
    bool armed() const;
    rm::SceneObject* eye() const;
    rm::Vec3 aimOrigin() const;
    rm::Vec3 aimForward() const;
    bool inSight(rm::Vec3 from, rm::Vec3 point, const rm::SceneObject& owner) const;
    rm::SceneObject* nearestZombie(float& distance) const;
    rm::SceneObject* wantedPickup(bool healthOnly = false, bool weaponsOnly = false) const;
    void aimAt(Plan& p, rm::Vec3 from, rm::Vec3 point) const;
    void walkTo(Plan& p, rm::Vec3 point);
    void fight(Plan& p, rm::SceneObject& zombie, float distance);
    bool manageWeapon(Plan& p, bool inFight);
    void collect(Plan& p, rm::SceneObject& item);
    void goFor(Plan& p, rm::SceneObject& item);
    void wander(Plan& p);
    rm::SceneObject* nextToUse();
    static bool ridesItsDeck(const LiftTriggerScript& lift);
    void use(Plan& p, rm::SceneObject& thing);
    bool carried();
    bool launcherShot(float distance) const;
    bool firedBefore(const rm::SceneObject* weapon) const;
    bool unfiredLeft() const;
    void breathHold(Plan& p, const Arm& a, bool onTarget);
    void apply(const Plan& p);
    bool badStep(float vertical, float horizontal) const;
    void releaseAll();
    void finish();
    void keepTally();
    void sumUp(double gameSeconds);

    std::shared_ptr<DemoInput> input_;
    bool usePressed_ = false;  // "Fire" is down for a use
    // Buttons and keys pressed for one frame, let go at the start of the next decision.
    std::vector<std::pair<bool, std::string>> pressed_;  // (a key, its name)
    bool sightsDown_ = false;  // "Fire2" held
    double nextPress_ = 0;
    double steadySince_ = -1;  // when the breath hold began, for the shot that follows it
    rm::ObjectRef lastDeck_;   // what carried the player in the last frame, and where it stood
    rm::Vec3 lastDeckAt_{0.0f};
    double deckMovedAt_ = -1;
    std::vector<Known> known_;
    std::vector<Shots> shots_;
    std::vector<std::pair<std::string, int>> byKind_;
    bool bound_ = false;                // what it plays with was found in the level
    int modeShots_ = 0;                 // shots in the current fire mode of the weapon in hand
    int lastMode_ = -1;
    double begunAt_ = 0;
    int firedWithHeld_ = 0;             // shots since the weapon in hand was drawn
    bool throwDown_ = false, rocketDown_ = false;
    std::vector<int> triedWeapons_;     // weapon numbers it has carried: not picked up again
    rm::ObjectRef lastHeld_;
    std::vector<rm::ObjectRef> drawnHere_;  // weapons drawn in this level
    mutable std::vector<rm::Collider*> nearStep_;  // what a step would touch: storage kept between frames
    std::vector<rm::ObjectRef> firedHere_;  // weapons fired in this level
    struct Goal {  // a pick-up it went for, to count it once it is taken
        rm::ObjectRef item;
        std::string name;
        double lastWanted;
        int weapon;  // the weapon number of a weapon lying about, -1 for the rest
    };
    std::vector<Goal> goals_;
    float lastHealth_ = 0;
    bool hadPlayer_ = false;            // a player to play with at the start
    bool deathTold_ = false;
    // Fingers: the turning drag, the held fire button, and one finger for taps.
    bool lookDown_ = false, fireDown_ = false, tapDown_ = false;
    rm::Vec2 lookAt_{0.0f};
    double nextTap_ = 0;
    double heldSince_ = 0;              // when the weapon in hand was drawn
    float vertical_ = 0, horizontal_ = 0;
    // Getting unstuck: where it stood a second ago, and a sidestep under way.
    rm::Vec3 lastSpot_{0.0f};
    double spotTime_ = 0;
    double sidestepUntil_ = 0;
    float sidestepSide_ = 1;
    int stuckCount_ = 0;
};
