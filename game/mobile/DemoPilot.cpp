#include "game/mobile/DemoPilot.h"

#include "engine/core/Log.h"
#include "engine/core/TextLine.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/ScoreManager.h"
#include "game/enemies/BeastAI.h"
#include "game/enemies/ZombieDamage.h"
#include "game/mobile/AimingButton.h"
#include "game/mobile/DemoInput.h"
#include "game/mobile/DemoText.h"
#include "game/mobile/FireButton.h"
#include "game/mobile/PickupButton.h"
#include "game/mobile/ReloadButton.h"
#include "game/mobile/SwapNextButton.h"
#include "game/mobile/SwitchModeButton.h"
#include "game/player/FPSCcameraScript.h"
#include "game/mobile/TouchLook.h"
#include "game/player/Medic.h"
#include "game/player/PlayerDamageNew.h"
#include "game/world/LiftTriggerScript.h"
#include "game/weapons/GrenadeScript.h"
#include "game/weapons/explosions/LandMineDamage.h"
#include "game/weapons/MeleeScript.h"
#include "game/weapons/Pickup.h"
#include "game/weapons/ProjectileLauncher.h"
#include "game/weapons/RocketLauncher.h"
#include "game/weapons/ShotGunScriptNEW.h"
#include "game/weapons/SniperRifleScript.h"
#include "game/weapons/SniperScript.h"
#include "game/weapons/WeaponIndex.h"
#include "game/weapons/WeaponManager.h"
#include "game/weapons/WeaponScriptNEW.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace rm;
using demo::fixed;

RM_DESCRIBE(DemoPilot, "DemoPilot") {
    c.about("Plays a level through the same touches and axes a person gives (the demo, the tour, and tests).");
    c.field("look", &DemoPilot::look).means("the player's view turner it drags; the level's first when unset");
    c.field("useRay", &DemoPilot::useRay).means("the player's use ray, whose hint says a thing can be used; the level's first when unset");
    c.field("useFirst", &DemoPilot::useFirst).means("things it goes up to and uses once each, in turn, before fighting (a lift's button on its deck from the deck)");
    c.field("useFirstByName", &DemoPilot::useFirstByName).means("the same by object path, looked up when it starts");
    c.field("weapons", &DemoPilot::weapons).means("the player's weapon manager, read for the weapon in hand; the level's first when unset");
    c.field("health", &DemoPilot::health).means("the player's health, read to go for first aid; the level's first when unset");
    c.field("fireButton", &DemoPilot::fireButton).means("the fire button's screen texture, held to fire; the level's first when unset");
    c.field("reloadButton", &DemoPilot::reloadButton).means("the reload button's screen texture, tapped on an empty magazine");
    c.field("swapButton", &DemoPilot::swapButton).means("the next-weapon button's screen texture, tapped to change weapon");
    c.field("pickupButton", &DemoPilot::pickupButton).means("the pick-up button's screen texture, tapped while looking at a pick-up");
    c.field("aimButton", &DemoPilot::aimButton).means("the aim button's screen texture, tapped to aim at far targets");
    c.field("modeButton", &DemoPilot::modeButton).means("the fire-mode button's screen texture, tapped to change mode");
    c.field("dragArea", &DemoPilot::dragArea).means("pixels (origin bottom left) the turning finger stays in, clear of every button");
    c.field("sightRange", &DemoPilot::sightRange).means("metres; enemies farther away are ignored");
    c.field("sightMask", &DemoPilot::sightMask).means("layers that end or block a line of sight");
    c.field("turnSpeed", &DemoPilot::turnSpeed).means("degrees per second the finger turns the view at most");
    c.field("scanSpeed", &DemoPilot::scanSpeed).means("degrees per second it looks around with nowhere to go");
    c.field("aimTolerance", &DemoPilot::aimTolerance).means("degrees off the target at which it still fires");
    c.field("keepDistance", &DemoPilot::keepDistance).means("metres; walks toward a target farther than this");
    c.field("retreatDistance", &DemoPilot::retreatDistance).means("metres; backs away from a target nearer than this");
    c.field("route", &DemoPilot::route).means("points walked in turn while nothing needs doing");
    c.field("routeByName", &DemoPilot::routeByName).means("the same by object path, looked up when it starts");
    c.field("arriveDistance", &DemoPilot::arriveDistance).means("metres from a route point or pick-up that count as there");
    c.field("swapEvery", &DemoPilot::swapEvery).means("seconds with one weapon and no enemy in sight before it tries the next; 0 never");
    c.field("swapInFight", &DemoPilot::swapInFight).means("seconds with one weapon in a fight before it tries the next; 0 never");
    c.field("modeEvery", &DemoPilot::modeEvery).means("shots in one fire mode before it taps the mode button; 0 never");
    c.field("aimDistance", &DemoPilot::aimDistance).means("metres; aims at targets farther than this (a scoped rifle at any); 0 never aims");
    c.field("blastDistance", &DemoPilot::blastDistance).means("metres; grenades, rockets and launcher rounds only at targets this far or farther");
    c.field("throwPower", &DemoPilot::throwPower).means("share of a grenade's full charge at which it lets go");
    c.field("fetchAfter", &DemoPilot::fetchAfter).means("seconds into the level after which weapons lying about that it has not used come before fighting; 0 never");
    c.field("idleReload", &DemoPilot::idleReload).means("with no enemy in sight, reloads a magazine below this share of full");
    c.field("mineDistance", &DemoPilot::mineDistance).means("metres it keeps from a mine it sees: no step takes it nearer one closer than this");
    c.field("lowHealth", &DemoPilot::lowHealth).means("hit points below which it goes for first aid");
    c.field("lowAmmo", &DemoPilot::lowAmmo).means("spare magazines (or rounds) at or below which it goes for ammunition");
    c.field("tapGap", &DemoPilot::tapGap).means("seconds between two taps");
    c.field("demoSeconds", &DemoPilot::demoSeconds).means("game seconds after which it sums up and ends the run; 0 plays on");
    c.state("shotsFired", &DemoPilot::shotsFired).means("rounds, pellets' pulls, throws and swings it made");
    c.state("shotsByKind", &DemoPilot::shotsByKind).means("the same by weapon kind, in the order first used");
    c.state("kills", &DemoPilot::kills).means("enemies it saw alive that are gone");
    c.state("reloads", &DemoPilot::reloads).means("taps on the reload button");
    c.state("swaps", &DemoPilot::swaps).means("taps on the next-weapon button");
    c.state("pickups", &DemoPilot::pickups).means("pick-ups it went for that were taken");
    c.state("hitsTaken", &DemoPilot::hitsTaken).means("times the player's health fell");
    c.state("doing", &DemoPilot::doing).means("what it is about: fight, reload, swap, pick-up, use, route, dead, over");
    c.state("target", &DemoPilot::target).means("the enemy it fights");
    c.state("routeIndex", &DemoPilot::routeIndex).means("the route point it walks to");
    c.state("used", &DemoPilot::used).means("entries of useFirst done");
    c.state("over", &DemoPilot::over).means("the demo has ended");
    c.state("deaths", &DemoPilot::deaths).means("times the player died");
    c.method<&DemoPilot::Summary>("Summary");
    c.method<&DemoPilot::OnApplicationQuit>("OnApplicationQuit");
    c.validate([](const DemoPilot& p, std::vector<FieldProblem>& out) {
        if (p.dragArea.width <= 0 || p.dragArea.height <= 0)
            out.push_back({"dragArea", "the turning finger needs an area with a positive width and height"});
        if (p.turnSpeed <= 0) out.push_back({"turnSpeed", "must be above 0 degrees per second"});
        if (p.scanSpeed < 0 || p.scanSpeed > p.turnSpeed)
            out.push_back({"scanSpeed", "must lie between 0 and turnSpeed degrees per second"});
        if (p.aimTolerance <= 0) out.push_back({"aimTolerance", "must be above 0 degrees"});
        if (p.sightRange <= 0) out.push_back({"sightRange", "must be above 0 metres"});
        if (p.arriveDistance <= 0) out.push_back({"arriveDistance", "must be above 0 metres"});
        if (p.retreatDistance > p.keepDistance)
            out.push_back({"retreatDistance", "must not exceed keepDistance, or the pilot walks to and fro"});
        if (p.tapGap < 0) out.push_back({"tapGap", "must not be negative"});
        if (p.demoSeconds < 0) out.push_back({"demoSeconds", "must not be negative (0 plays on)"});
        if (p.throwPower <= 0.5f || p.throwPower > 1)
            out.push_back({"throwPower", "must lie above 0.5 (a grenade let go at half or less is not thrown) and at most 1"});
        if (p.blastDistance < 0) out.push_back({"blastDistance", "must not be negative"});
        if (p.mineDistance < 0) out.push_back({"mineDistance", "must not be negative"});
    });
}

namespace {

constexpr int kLookFinger = 1;
constexpr int kFireFinger = 2;
constexpr int kTapFinger = 3;

Vec2 middleOf(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

float signedPitch(float x) { return x > 180.0f ? x - 360.0f : x; }

Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

// The middle of everything solid on an object: where a person would aim at it.
Vec3 middleOf(const SceneObject& o) {
    Bounds b;
    bool any = false;
    o.forEachComponentInChildren<Collider>([&](Collider* c) {
        if (!c->enabled() || c->isTrigger()) return;
        if (any) {
            b.encapsulate(c->bounds());
        } else {
            b = c->bounds();
            any = true;
        }
    });
    return any ? b.centre() : o.position();
}

// Spare ammunition counted in magazines, whichever way the weapon counts it.
int spareMagazines(const WeaponScriptNEW& w) {
    if (w.ammoMode == WeaponScriptNEW::Ammo::Bullets) return w.bulletsPerMag > 0 ? w.magazines / w.bulletsPerMag : 0;
    return w.magazines;
}

const std::string& weaponName(const SceneObject& o) {
    if (auto* w = o.getComponent<WeaponScriptNEW>(); w && !w->Name.empty()) return w->Name;
    return o.name();
}

const char* modeLabel(WeaponScriptNEW::fireMode m) {
    using M = WeaponScriptNEW::fireMode;
    switch (m) {
    case M::auto_: return "firearm (auto)";
    case M::burst: return "firearm (burst)";
    case M::launcher: return "grenade launcher";
    default: return "firearm (semi)";
    }
}

// The pilot's counts for the whole run: a death restarts the level, and with it the pilot, whose
// summary still covers every life.
struct DemoTally {
    bool kept = false;
    int shotsFired = 0, kills = 0, reloads = 0, swaps = 0, pickups = 0, hitsTaken = 0, deaths = 0;
};

template <class T>
ScreenTexture* buttonIn(World& world) {
    for (T* b : world.objectsOfType<T>())
        if (auto* s = b->object().template getComponent<ScreenTexture>()) return s;
    return nullptr;
}

template <class T>
T* firstIn(World& world) {
    for (T* c : world.objectsOfType<T>()) return c;
    return nullptr;
}

}  // namespace

void DemoPilot::say(std::string_view text) const { demo::say(time().time, text); }

// Whatever the scene left unset is the level's own: the first of each kind, as a person finds the
// one player and the one set of buttons on the screen.
void DemoPilot::bind() {
    World& w = world();
    bool any = false;
    auto fill = [&](auto& ref, auto* found) {
        if (!ref && found) {
            ref = found;
            any = true;
        }
    };
    fill(look, firstIn<TouchLook>(w));
    fill(weapons, firstIn<WeaponManager>(w));
    fill(health, firstIn<PlayerDamageNew>(w));
    fill(useRay, firstIn<FPSCcameraScript>(w));
    fill(fireButton, buttonIn<FireButton>(w));
    fill(reloadButton, buttonIn<ReloadButton>(w));
    fill(swapButton, buttonIn<SwapNextButton>(w));
    fill(pickupButton, buttonIn<PickupButton>(w));
    fill(aimButton, buttonIn<AimingButton>(w));
    fill(modeButton, buttonIn<SwitchModeButton>(w));
    // Paths name what is in the level now: a level loaded anew has new objects.
    if (!useFirstByName.empty()) useFirst.clear();
    if (!routeByName.empty()) route.clear();
    if (useFirst.empty())
        for (const std::string& path : useFirstByName) {
            if (SceneObject* o = w.find(path)) useFirst.emplace_back(*o);
            else say("Demo pilot: nothing called \"" + path + "\" to use");
        }
    if (route.empty())
        for (const std::string& path : routeByName) {
            if (SceneObject* o = w.find(path)) route.emplace_back(*o);
            else say("Demo pilot: no route point \"" + path + "\"");
        }
    bound_ = bound_ || any || !useFirstByName.empty() || !routeByName.empty();
}

// What it knows of one life in one level.
void DemoPilot::begin() {
    bind();
    hadPlayer_ = static_cast<bool>(look);
    if (!look) say("Demo pilot: no TouchLook to turn the view with; it does not play");
    if (look && !weapons) say("Demo pilot: no WeaponManager; it will not fight");
    shots_.clear();
    if (weapons)
        for (const ObjectRef& w : weapons->weaponsInGame)
            if (SceneObject* o = w.get()) {
                Shots s{w};
                if (auto* gun = o->getComponent<WeaponScriptNEW>()) s.bullets = gun->bulletsLeft, s.projectiles = gun->projectiles;
                else if (auto* sg = o->getComponent<ShotGunScriptNEW>()) s.bullets = sg->bulletsLeft;
                else if (auto* sn = o->getComponent<SniperScript>()) s.bullets = sn->bulletsLeft;
                else if (o->getComponent<SniperRifleScript>()) s.bullets = SniperRifleScript::bulletsLeft;
                else if (auto* gr = o->getComponent<GrenadeScript>()) s.projectiles = gr->grenadeCount;
                else if (auto* pl = o->getComponent<ProjectileLauncher>()) s.projectiles = pl->ammoCount;
                shots_.push_back(s);
            }
    if (health) lastHealth_ = health->hitPoints;
    if (look) {
        lastSpot_ = look->playerObject()->position();
        spotTime_ = time().time;
    }
    known_.clear();
    goals_.clear();
    begunAt_ = time().time;
    lastHeld_ = nullptr;
    drawnHere_.clear();
    firedHere_.clear();
    used = 0;
    routeIndex = 0;
    deathTold_ = false;
    lookDown_ = fireDown_ = tapDown_ = throwDown_ = rocketDown_ = sightsDown_ = false;
    pressed_.clear();
    vertical_ = horizontal_ = 0;
    steadySince_ = -1;
    lastDeck_ = nullptr;
    deckMovedAt_ = -1;
}

void DemoPilot::start() {
    input_ = DemoInput::over(input());
    // What it carried and drew are listed as it plays: room for a run's worth from the start.
    triedWeapons_.reserve(16);
    drawnHere_.reserve(16);
    begin();
    // A pilot placed in the level comes back with it after a death and carries its counts on; one
    // kept across loads never left.
    DemoTally& tally = world().system<Device>().shared<DemoTally>();
    if (tally.kept && !object().root()->keptAcrossLoads()) {
        shotsFired = tally.shotsFired;
        kills = tally.kills;
        reloads = tally.reloads;
        swaps = tally.swaps;
        pickups = tally.pickups;
        hitsTaken = tally.hitsTaken;
        deaths = tally.deaths;
    }
    doing = "start";
}

void DemoPilot::keepTally() {
    DemoTally& t = world().system<Device>().shared<DemoTally>();
    t = {true, shotsFired, kills, reloads, swaps, pickups, hitsTaken, deaths};
}

void DemoPilot::onDisable() { releaseAll(); }

void DemoPilot::onDestroy() { releaseAll(); }

bool DemoPilot::alive() const {
    if (!look || !look->enabled()) return false;
    if (health && (health->hitPoints <= 0 || !health->enabled())) return false;
    return true;
}

DemoPilot::Arm DemoPilot::armOf(SceneObject* o) {
    Arm a;
    if (!o) return a;
    a.object = o;
    if (auto* w = o->getComponent<WeaponScriptNEW>()) {
        using M = WeaponScriptNEW::fireMode;
        a.kind = Arm::Firearm;
        bool launcher = w->currentMode == M::launcher;
        a.ready = w->selected && !w->reloading && !w->draw && !w->bursting;
        a.rounds = launcher ? w->projectiles : w->bulletsLeft;
        a.spare = launcher ? 0 : w->magazines;
        a.range = w->range;
        a.explosive = launcher;
        a.aims = !launcher;
        a.aimed = w->aimingc;
        a.modes = w->secondMode != w->firstMode && w->secondMode != M::none;
        a.label = modeLabel(w->currentMode);
    } else if (auto* s = o->getComponent<ShotGunScriptNEW>()) {
        a.kind = Arm::Shotgun;
        a.ready = s->selected && !s->reloading && !s->draw;
        a.rounds = s->bulletsLeft;
        a.spare = s->magazines;
        a.range = std::min(s->range, 30.0f);  // the pellets spread: close work
        a.aims = true;
        a.aimed = s->aimingc;
        a.label = "shotgun";
    } else if (auto* r = o->getComponent<SniperScript>()) {
        a.kind = Arm::Scoped;
        a.ready = r->selected && !r->reloading && !r->draw;
        a.rounds = r->bulletsLeft;
        a.spare = r->magazines;
        a.range = r->range;
        a.aims = true;
        a.aimed = r->aimingc;
        a.label = "scoped rifle";
    } else if (auto* b = o->getComponent<SniperRifleScript>()) {
        // Its counts belong to the class: every such rifle reads the same two.
        a.kind = Arm::BreathHold;
        a.ready = o->activeInHierarchy() && b->enabled() && !b->reloading && !b->draw;
        a.rounds = SniperRifleScript::bulletsLeft;
        a.spare = SniperRifleScript::forClips;
        a.range = std::min(b->range, 200.0f);
        a.aimed = b->aiming;
        a.label = "breath-hold rifle";
    } else if (auto* m = o->getComponent<MeleeScript>()) {
        a.kind = Arm::Melee;
        a.ready = m->selected && !m->inAttack;
        a.rounds = 1;
        a.range = m->meleeAttackRange;
        a.label = "knife";
    } else if (auto* g = o->getComponent<GrenadeScript>()) {
        a.kind = Arm::Grenade;
        a.ready = g->selected && !g->throwingGrenade;
        a.rounds = g->grenadeCount;
        a.range = 22;  // as far as a full charge carries
        a.explosive = true;
        a.label = "hand grenade";
    } else if (auto* l = o->getComponent<ProjectileLauncher>()) {
        a.kind = Arm::Rocket;
        a.ready = o->activeInHierarchy() && l->enabled();
        a.rounds = l->ammoCount;
        a.range = 60;
        a.explosive = true;
        a.label = o->getComponent<RocketLauncher>() ? "rocket launcher" : "grenade launcher";
    }
    return a;
}

DemoPilot::Arm DemoPilot::hand() const {
    if (!weapons) return {};
    int slot = weapons->weaponToSelect;
    if (slot < 0 || slot >= static_cast<int>(weapons->weaponsInUse.size())) return {};
    SceneObject* o = weapons->weaponsInUse[static_cast<std::size_t>(slot)].get();
    if (!o || !o->activeInHierarchy()) return {};
    return armOf(o);
}

SceneObject* DemoPilot::eye() const {
    if (!look) return nullptr;
    if (SceneObject* cam = look->camera()) return cam;
    return look->playerObject();
}

// Shots leave from the weapon's parent along the weapon's forward axis; the scoped rifle's along
// the main camera's.
Vec3 DemoPilot::aimOrigin() const {
    if (Arm a = hand(); a && a.kind != Arm::Scoped && a.object->parent()) return a.object->parent()->position();
    return eye()->position();
}

Vec3 DemoPilot::aimForward() const {
    if (Arm a = hand(); a && a.kind != Arm::Scoped) return a.object->forward();
    return eye()->forward();
}

bool DemoPilot::inSight(Vec3 from, Vec3 point, const SceneObject& owner) const {
    RaycastHit hit;
    if (!PhysicsWorld::of(world()).lineCast(from, point, hit, sightMask)) return false;
    Collider* c = hit.collider.get();
    return c && c->object().isChildOf(owner);
}

namespace {
// Every enemy still alive: zombies and chasers by their body health, beasts by their own.
template <class F>
void forEachLivingEnemy(World& world, F&& f) {
    for (ZombieDamage* z : world.objectsOfType<ZombieDamage>())
        if (z->hitPoints > 0) f(z->object());
    for (BeastAI* b : world.objectsOfType<BeastAI>())
        if (b->hitPoints > 0) f(b->object());
}
}  // namespace

SceneObject* DemoPilot::nearestZombie(float& distance) const {
    SceneObject* best = nullptr;
    Vec3 from = eye()->position();
    forEachLivingEnemy(world(), [&](SceneObject& enemy) {
        Vec3 at = middleOf(enemy);
        float d = math::distance(from, at);
        if (d > sightRange || (best && d >= distance)) return;
        if (!inSight(from, at, enemy)) return;
        best = &enemy;
        distance = d;
    });
    return best;
}

SceneObject* DemoPilot::wantedPickup(bool healthOnly, bool weaponsOnly) const {
    SceneObject* player = look->playerObject();
    Vec3 from = player->position();
    Arm a = hand();
    auto* gun = a.kind == Arm::Firearm ? a.object->getComponent<WeaponScriptNEW>() : nullptr;
    bool hurt = health && health->hitPoints < lowHealth;
    SceneObject* best = nullptr;
    float bestDistance = 0;
    auto consider = [&](SceneObject& o) {
        if (o.isChildOf(*player)) return;
        float d = math::distance(from, o.position());
        if (!best || d < bestDistance) {
            best = &o;
            bestDistance = d;
        }
    };
    for (Pickup* p : world().objectsOfType<Pickup>()) {
        if (weaponsOnly || !p->object().compareTag("Ammo")) continue;
        bool wanted = false;
        using T = PickupType;
        using M = WeaponScriptNEW::fireMode;
        if (healthOnly && p->pickupType != T::Health) continue;
        switch (p->pickupType) {
        case T::Health: wanted = hurt; break;
        case T::RifleMagazines: wanted = gun && gun->firstMode == M::auto_ && spareMagazines(*gun) <= lowAmmo; break;
        case T::PistolMagazines: wanted = gun && gun->firstMode == M::semi && spareMagazines(*gun) <= lowAmmo; break;
        case T::Projectiles: wanted = gun && gun->secondMode == M::launcher && gun->projectiles <= lowAmmo; break;
        case T::Rockets: wanted = a.kind == Arm::Rocket && a.rounds <= lowAmmo; break;
        case T::Shells: wanted = a.kind == Arm::Shotgun && a.spare <= lowAmmo; break;
        default: break;
        }
        if (wanted) consider(p->object());
    }
    if (hurt && !weaponsOnly)
        for (Medic* m : world().objectsOfType<Medic>()) consider(m->object());
    // A weapon picked up takes the place of the one in hand: that one is used first.
    bool handDone = !a || firedWithHeld_ > 0 || !hasAmmo(a);
    if (weapons && !healthOnly && handDone) {
        const auto& inGame = weapons->weaponsInGame;
        for (WeaponIndex* wi : world().objectsOfType<WeaponIndex>()) {
            int n = wi->setWeapon;
            if (n < 0 || n >= static_cast<int>(inGame.size()) || !inGame[static_cast<std::size_t>(n)]) continue;
            if (wi->object().isChildOf(*player) || &wi->object() == inGame[static_cast<std::size_t>(n)].get()) continue;
            if (std::find(triedWeapons_.begin(), triedWeapons_.end(), n) != triedWeapons_.end()) continue;
            // Only what it can fire by touch is worth carrying.
            if (!armOf(inGame[static_cast<std::size_t>(n)].get())) continue;
            const auto& inUse = weapons->weaponsInUse;
            if (std::find(inUse.begin(), inUse.end(), inGame[static_cast<std::size_t>(n)]) != inUse.end()) continue;
            consider(wi->object());
        }
    }
    return best;
}

void DemoPilot::aimAt(Plan& p, Vec3 from, Vec3 point) const {
    Vec3 dir = point - from;
    if (math::length(dir) < 0.01f) return;
    Vec3 e = math::eulerAngles(math::lookRotation(dir));
    p.turn = true;
    p.yaw = e.y;
    p.pitch = math::clamp(signedPitch(e.x), look->minimumY, look->maximumY);
}

void DemoPilot::walkTo(Plan& p, Vec3 point) {
    Vec3 from = look->playerObject()->position();
    Vec3 dir = flat(point - from);
    if (math::length(dir) < 0.01f) return;
    Vec3 e = math::eulerAngles(math::lookRotation(dir));
    p.turn = true;
    p.yaw = e.y;
    p.pitch = 0;
    // Walk once roughly facing the way; turn on the spot otherwise.
    p.vertical = std::abs(math::deltaAngle(look->yaw, e.y)) < 45.0f ? 1.0f : 0.0f;
}

void DemoPilot::fight(Plan& p, SceneObject& zombie, float distance) {
    Arm a = hand();
    Vec3 from = aimOrigin();
    Vec3 at = middleOf(zombie);
    aimAt(p, from, at);
    if (a.kind == Arm::Grenade) p.pitch = std::max(p.pitch - 12.0f, look->minimumY);  // a throw arcs: aim above
    if (a.kind == Arm::Firearm && a.explosive) {
        // A launched round drops on its way: aim above by the angle that carries it that far.
        auto* gun = a.object->getComponent<WeaponScriptNEW>();
        float v = gun->projectileSpeed, g = math::length(PhysicsWorld::of(world()).gravity());
        float reachShare = v > 0 ? g * distance / (v * v) : 2.0f;
        if (reachShare < 1) p.pitch = std::max(p.pitch - glm::degrees(0.5f * std::asin(reachShare)), look->minimumY);
    }
    float keep = keepDistance, back = retreatDistance;
    if (a.kind == Arm::Melee) keep = a.range * 0.6f, back = 0;
    // With an explosive it waits for targets to come in range and backs away from nearer ones;
    // those that stay too close make it change weapon.
    if (a.explosive) keep = std::min(sightRange, a.range), back = blastDistance;
    if (distance > keep) p.vertical = 1;
    else if (distance < back) p.vertical = -1;
    // A grenade on its charge is let go at its power, wherever the target went.
    if (throwDown_) {
        auto* g = a.object ? a.object->getComponent<GrenadeScript>() : nullptr;
        p.throwHeld = g && g->thePower < throwPower * g->powerBarFullWidth;
        return;
    }
    bool reach = distance <= a.range && (!a.explosive || distance >= blastDistance);
    // A knife's swing and a grenade's arc forgive more than a shot; a throw is judged on the flat.
    float tolerance = a.kind == Arm::Melee ? aimTolerance * 4 : aimTolerance;
    Vec3 forward = aimForward(), line = at - from;
    if (a.kind == Arm::Grenade) tolerance = 10, forward = flat(look->playerObject()->forward()), line = flat(line);
    bool onTarget = math::angle(forward, line) <= tolerance;
    // A launched round is aimed above the target: on it when the heading is and the view has tipped up.
    if (a.kind == Arm::Firearm && a.explosive)
        onTarget = math::angle(flat(forward), flat(line)) <= aimTolerance && std::abs(look->pitch - p.pitch) <= aimTolerance;
    if (a.kind == Arm::BreathHold) {
        breathHold(p, a, reach && onTarget);
        return;
    }
    if (!a || !a.ready || a.rounds <= 0 || !reach || !onTarget) return;
    switch (a.kind) {
    case Arm::Grenade: p.throwHeld = true; break;
    case Arm::Rocket: p.rocketHeld = true; break;
    default: p.fire = true; break;
    }
}

DemoPilot::Arm DemoPilot::nextWeapon() const {
    if (!weapons || weapons->weaponsInUse.size() < 2) return {};
    return armAt(static_cast<std::size_t>(weapons->weaponToSelect + 1) % weapons->weaponsInUse.size());
}

// Another weapon carried has something to fire: taps on the swap button get there, through any
// empty ones between.
bool DemoPilot::anotherArmed() const {
    if (!weapons) return false;
    for (std::size_t i = 0; i < weapons->weaponsInUse.size(); ++i)
        if (static_cast<int>(i) != weapons->weaponToSelect && hasAmmo(armAt(i))) return true;
    return false;
}

DemoPilot::Arm DemoPilot::armAt(std::size_t slot) const {
    SceneObject* o = weapons->weaponsInUse[slot].get();
    Arm a = armOf(o);
    // A breath-hold rifle counts its rounds from its first draw in a level: until then it is
    // taken to hold what it comes with.
    auto* rifle = a.kind == Arm::BreathHold ? o->getComponent<SniperRifleScript>() : nullptr;
    if (rifle && std::none_of(drawnHere_.begin(), drawnHere_.end(), [&](const ObjectRef& d) { return d.get() == o; })) {
        a.rounds = rifle->bulletsPerClip;
        a.spare = rifle->clips;
    }
    return a;
}

bool DemoPilot::hasAmmo(const Arm& a) { return a && (a.rounds > 0 || a.spare > 0); }

// Still able to fight: the weapon in hand has rounds, or the next one has; or a switch is under
// way, which is waited for.
bool DemoPilot::armed() const {
    Arm a = hand();
    return !a.object || !a.ready || hasAmmo(a) || hasAmmo(nextWeapon());
}

bool DemoPilot::manageWeapon(Plan& p, bool inFight) {
    if (!weapons) return false;
    Arm a = hand();
    // A weapon it cannot fire is put away at once.
    if (!a && weapons->canSwitch && swapButton && hasAmmo(nextWeapon()) && time().time - heldSince_ > 1.0) {
        p.tap = swapButton.get();
        return true;
    }
    if (!a || !a.ready || throwDown_) return false;
    // The breath-hold rifle keeps its aim when put away (the view stays zoomed): it is lowered first.
    auto swapAway = [&] {
        if (a.kind == Arm::BreathHold && a.aimed) p.sightsHeld = false;
        else p.tap = swapButton.get();
        return true;
    };
    // Swapping helps only if some other weapon has rounds.
    bool canSwap = weapons->canSwitch && anotherArmed() && swapButton;
    auto* gun = a.kind == Arm::Firearm ? a.object->getComponent<WeaponScriptNEW>() : nullptr;
    bool inLauncherMode = gun && gun->currentMode == WeaponScriptNEW::fireMode::launcher;
    if (a.rounds <= 0) {
        if (inLauncherMode && modeButton && gun->canSwicthMode) {
            p.tap = modeButton.get();
            return true;
        }
        if (a.spare > 0 && a.kind == Arm::BreathHold) {
            p.reload = true;
            return true;
        }
        if (a.spare > 0 && reloadButton) {
            p.tap = reloadButton.get();
            return true;
        }
        if (canSwap) return swapAway();
        return false;
    }
    double held = time().time - heldSince_;
    if (inFight) {
        float d = target ? math::distance(aimOrigin(), middleOf(*target)) : 0;
        // The second mode after its share of shots, and back; a launcher for a far target, never
        // at close range.
        if (gun && a.modes && modeButton && gun->canSwicthMode) {
            bool closeForLauncher = d < blastDistance;
            bool wantSwitch = (modeEvery > 0 && modeShots_ >= modeEvery) || (inLauncherMode && closeForLauncher);
            bool toLauncher = gun->currentMode != WeaponScriptNEW::fireMode::launcher && gun->secondMode == WeaponScriptNEW::fireMode::launcher;
            if (toLauncher && launcherShot(d)) wantSwitch = true;
            if (toLauncher && (closeForLauncher || gun->projectiles <= 0)) wantSwitch = false;
            if (wantSwitch) {
                p.tap = modeButton.get();
                return true;
            }
        }
        if (a.aims && aimButton && aimDistance > 0) {
            bool want = a.kind == Arm::Scoped || d > aimDistance;
            if (want != a.aimed) {
                p.tap = aimButton.get();
                return true;
            }
        }
        // A weapon is given its chance: swapped once it has fired, or after long enough without.
        // An explosive is no use on an enemy this close (a farther one it backs away from): something else.
        if (a.explosive && d < std::max(retreatDistance * 2, blastDistance * 0.7f) && held > 1.0 && canSwap && !inLauncherMode)
            return swapAway();
        // Once round them all, it hurries past what it has fired here to what it has not.
        if (swapInFight > 0 && canSwap && held > 1.0 && firedWithHeld_ == 0 && firedBefore(a.object) && unfiredLeft())
            return swapAway();
        // A far target is what an explosive is for: the next weapon, if it is one.
        if (swapInFight > 0 && canSwap && !a.explosive && firedWithHeld_ > 0 && d >= 2 * blastDistance && nextWeapon().explosive)
            return swapAway();
        if (swapInFight > 0 && canSwap && held >= (firedWithHeld_ > 0 ? swapInFight : 3 * swapInFight)) return swapAway();
        return false;
    }
    if (a.aimed && a.aims && aimButton) {  // walking about at the hip
        p.tap = aimButton.get();
        return true;
    }
    bool magazine = a.kind == Arm::Firearm || a.kind == Arm::Shotgun || a.kind == Arm::Scoped || a.kind == Arm::BreathHold;
    if (a.spare > 0 && magazine && !inLauncherMode && (reloadButton || a.kind == Arm::BreathHold)) {
        int full = gun ? gun->bulletsPerMag : 0;
        if (auto* sg = a.object->getComponent<ShotGunScriptNEW>()) full = sg->bulletsPerMag;
        if (auto* sn = a.object->getComponent<SniperScript>()) full = sn->bulletsPerMag;
        if (auto* br = a.object->getComponent<SniperRifleScript>()) full = br->bulletsPerClip;
        if (a.rounds < idleReload * static_cast<float>(full)) {
            if (a.kind == Arm::BreathHold) p.reload = true;
            else p.tap = reloadButton.get();
            return true;
        }
    }
    if (swapEvery > 0 && canSwap && held > 1.0 && firedWithHeld_ == 0 && firedBefore(a.object) && unfiredLeft()) return swapAway();
    if (swapEvery > 0 && canSwap && held >= (firedWithHeld_ > 0 ? swapEvery : 3 * swapEvery)) return swapAway();
    return false;
}

bool DemoPilot::firedBefore(const SceneObject* weapon) const {
    return std::any_of(firedHere_.begin(), firedHere_.end(), [&](const ObjectRef& f) { return f.get() == weapon; });
}

// A weapon carried here, with something to fire, that has not been fired here yet.
bool DemoPilot::unfiredLeft() const {
    for (const ObjectRef& w : weapons->weaponsInUse)
        if (SceneObject* o = w.get(); o && !firedBefore(o) && armOf(o)) {
            Arm a = armOf(o);
            if (hasAmmo(a) || a.kind == Arm::BreathHold || a.kind == Arm::Melee) return true;
        }
    return false;
}

// A far enemy is what a rifle's launcher is for: worth turning to even on the way to something,
// and worth the mode button (in launcher mode, any enemy at a safe distance).
bool DemoPilot::launcherShot(float distance) const {
    Arm a = hand();
    if (a.kind != Arm::Firearm || !modeButton) return false;
    using M = WeaponScriptNEW::fireMode;
    auto* gun = a.object->getComponent<WeaponScriptNEW>();
    if (gun->secondMode != M::launcher || gun->projectiles <= 0) return false;
    return distance >= (gun->currentMode == M::launcher ? blastDistance : 2 * blastDistance);
}

// The breath-hold rifle: "Fire2" held for the sights, E once the rifle is in them, and after the
// half second the breath takes to steady the sway, one press of "Fire1" a shot.
void DemoPilot::breathHold(Plan& p, const Arm& a, bool onTarget) {
    auto* rifle = a.object->getComponent<SniperRifleScript>();
    p.sightsHeld = true;
    if (!a.ready || a.rounds <= 0) return;
    bool inSights = rifle->aiming && math::distance(a.object->localPosition(), rifle->aimPosition) < 1e-4f;
    if (!inSights) {
        steadySince_ = -1;
        return;
    }
    double now = time().time;
    if (!rifle->holding) {
        if (steadySince_ < 0 || now - steadySince_ > 1.0) p.breath = true;  // again, if the press went unheard
        return;
    }
    if (steadySince_ < 0) steadySince_ = now;
    if (now - steadySince_ < 0.5) return;
    if (onTarget && now > rifle->nextFireTime) p.shot = true;
}

void DemoPilot::collect(Plan& p, SceneObject& item) {
    SceneObject* player = look->playerObject();
    Vec3 at = middleOf(item);
    float away = math::length(flat(at - player->position()));
    if (item.getComponent<Medic>() || away > arriveDistance || !weapons) {
        walkTo(p, at);  // a medic kit is walked into
        return;
    }
    // Close enough: look at it and tap once the manager's ray is on it.
    SceneObject& mgr = weapons->object();
    Vec3 from = mgr.parent() ? mgr.parent()->position() : mgr.position();
    aimAt(p, from, at);
    bool isWeapon = item.getComponent<WeaponIndex>() != nullptr;
    RaycastHit hit;
    LayerMask mask = isWeapon ? weapons->layerMaskWeapon : weapons->layerMaskAmmo;
    if (PhysicsWorld::of(world()).rayCast(from, mgr.forward(), hit, weapons->distance, mask)) {
        Collider* c = hit.collider.get();
        if (c && c->object().isChildOf(item) && pickupButton && (!isWeapon || weapons->canSwitch)) p.tap = pickupButton.get();
    }
}

void DemoPilot::goFor(Plan& p, SceneObject& item) {
    auto it = std::find_if(goals_.begin(), goals_.end(), [&](const Goal& g) { return g.item.get() == &item; });
    if (it == goals_.end()) {
        auto* wi = item.getComponent<WeaponIndex>();
        goals_.push_back({&item, item.name(), time().time, wi ? wi->setWeapon : -1});
    }
    else it->lastWanted = time().time;
    collect(p, item);
}

void DemoPilot::wander(Plan& p) {
    while (!route.empty()) {
        routeIndex = routeIndex % static_cast<int>(route.size());
        SceneObject* point = route[static_cast<std::size_t>(routeIndex)].get();
        if (point && math::length(flat(point->position() - look->playerObject()->position())) > arriveDistance) {
            walkTo(p, point->position());
            return;
        }
        routeIndex = (routeIndex + 1) % static_cast<int>(route.size());
        if (point) break;  // arrived: head for the next one from the next frame on
    }
    // Nowhere to go: look around.
    p.turn = true;
    p.yaw = look->yaw + scanSpeed * time().deltaTime;
    p.pitch = 0;
}

void DemoPilot::countShot(std::string_view kind, int n) {
    if (n <= 0) return;
    shotsFired += n;
    firedWithHeld_ += n;
    if (SceneObject* held = lastHeld_.get();
        held && std::none_of(firedHere_.begin(), firedHere_.end(), [&](const ObjectRef& f) { return f.get() == held; }))
        firedHere_.emplace_back(*held);
    auto it = std::find_if(byKind_.begin(), byKind_.end(), [&](const auto& k) { return k.first == kind; });
    if (it == byKind_.end()) byKind_.emplace_back(std::string(kind), n);
    else it->second += n;
    // Written over in place: the tally's text keeps its storage from shot to shot.
    shotsByKind.clear();
    for (auto& [k, count] : byKind_) {
        if (!shotsByKind.empty()) shotsByKind += ", ";
        shotsByKind += k;
        shotsByKind += ' ';
        char digits[16];
        shotsByKind.append(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
    }
}

// What each carried weapon spent since the last frame, by the kind it was fired as.
void DemoPilot::countShots() {
    for (Shots& s : shots_) {
        SceneObject* o = s.weapon.get();
        if (!o) continue;
        if (auto* gun = o->getComponent<WeaponScriptNEW>()) {
            using M = WeaponScriptNEW::fireMode;
            M bulletMode = gun->currentMode == M::launcher ? gun->firstMode : gun->currentMode;
            if (gun->bulletsLeft < s.bullets) countShot(modeLabel(bulletMode), s.bullets - gun->bulletsLeft);
            if (gun->projectiles < s.projectiles) countShot("grenade launcher", s.projectiles - gun->projectiles);
            if (gun->bulletsLeft < s.bullets && o == lastHeld_.get()) modeShots_ += s.bullets - gun->bulletsLeft;
            if (gun->projectiles < s.projectiles && o == lastHeld_.get()) modeShots_ += s.projectiles - gun->projectiles;
            s.bullets = gun->bulletsLeft;
            s.projectiles = gun->projectiles;
            if (o == lastHeld_.get() && static_cast<int>(gun->currentMode) != lastMode_) {
                if (lastMode_ >= 0) say(TextLine() << "switches the " << weaponName(*o) << " to " << modeLabel(gun->currentMode));
                lastMode_ = static_cast<int>(gun->currentMode);
                modeShots_ = 0;
            }
        } else if (auto* sg = o->getComponent<ShotGunScriptNEW>()) {
            if (sg->bulletsLeft < s.bullets) countShot("shotgun", s.bullets - sg->bulletsLeft);
            s.bullets = sg->bulletsLeft;
        } else if (auto* sn = o->getComponent<SniperScript>()) {
            if (sn->bulletsLeft < s.bullets) countShot("scoped rifle", s.bullets - sn->bulletsLeft);
            s.bullets = sn->bulletsLeft;
        } else if (o->getComponent<SniperRifleScript>()) {
            int left = SniperRifleScript::bulletsLeft;
            if (left < s.bullets) countShot("breath-hold rifle", s.bullets - left);
            s.bullets = left;
        } else if (auto* m = o->getComponent<MeleeScript>()) {
            if (m->inAttack && !s.attacking) countShot("knife", 1);
            s.attacking = m->inAttack;
        } else if (auto* g = o->getComponent<GrenadeScript>()) {
            if (g->grenadeCount < s.projectiles) countShot("hand grenade", s.projectiles - g->grenadeCount);
            s.projectiles = g->grenadeCount;
        } else if (auto* l = o->getComponent<ProjectileLauncher>()) {
            if (l->ammoCount < s.projectiles) countShot(armOf(o).label, s.projectiles - l->ammoCount);
            s.projectiles = l->ammoCount;
        }
    }
}

void DemoPilot::count() {
    double now = time().time;
    ScoreManager* score = ScoreManager::find(world());
    // Enemies seen alive that are gone now were killed.
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->body) {
            ++it;
            continue;
        }
        ++kills;
        TextLine line;
        line << it->name << " is down";
        if (score) line << ": score " << score->currentScore << ", rank " << score->rank;
        say(line);
        it = known_.erase(it);
    }
    forEachLivingEnemy(world(), [&](SceneObject& enemy) {
        bool seen = std::any_of(known_.begin(), known_.end(), [&](const Known& k) { return k.body.get() == &enemy; });
        if (!seen) known_.push_back({ObjectRef(enemy), enemy.name()});
    });
    // A pick-up it went for lately is gone: taken (walked into, or tapped while in sight). The
    // taking lands a frame or two after the choice moved on to the next thing.
    for (auto it = goals_.begin(); it != goals_.end();) {
        if (!it->item) {
            ++pickups;
            say(TextLine() << "picks up " << it->name);
            if (it->weapon >= 0) {
                if (std::find(triedWeapons_.begin(), triedWeapons_.end(), it->weapon) == triedWeapons_.end())
                    triedWeapons_.push_back(it->weapon);
                firedWithHeld_ = 0;  // the new one is to be used before the next is fetched
            }
        } else if (now - it->lastWanted < 2.0) {
            ++it;
            continue;
        }
        it = goals_.erase(it);
    }
    countShots();
    if (health && lastHealth_ > 0) {
        float hp = health->hitPoints;
        if (hp < lastHealth_ - 0.5f) {
            ++hitsTaken;
            say(TextLine() << "the player takes " << TextLine::Fixed{lastHealth_ - hp, 0} << " damage: health "
                           << TextLine::Fixed{std::max(hp, 0.0f), 0});
        } else if (hp > lastHealth_ + 1.5f) {
            say(TextLine() << "the player heals to " << TextLine::Fixed{hp, 0});
        }
        lastHealth_ = hp;
    }
    Arm a = hand();
    SceneObject* o = a.object;
    if (!o && weapons) {
        int slot = weapons->weaponToSelect;
        if (slot >= 0 && slot < static_cast<int>(weapons->weaponsInUse.size()))
            if (SceneObject* w = weapons->weaponsInUse[static_cast<std::size_t>(slot)].get(); w && w->activeInHierarchy()) o = w;
    }
    if (o && lastHeld_.get() != o && (!a || a.ready)) {
        TextLine line;
        line << "draws the " << weaponName(*o);
        if (a && a.kind != Arm::Melee) {
            line << ": " << a.rounds;
            if (a.kind == Arm::Grenade || a.kind == Arm::Rocket) line << " left";
            else line << " in the magazine, " << a.spare << " spare";
        } else if (!a) {
            line << ", which it cannot fire by touch";
        }
        say(line);
        lastHeld_ = o;
        drawnHere_.emplace_back(*o);
        heldSince_ = now;
        firedWithHeld_ = 0;
        lastMode_ = -1;
        modeShots_ = 0;
        if (auto* gun = o->getComponent<WeaponScriptNEW>()) lastMode_ = static_cast<int>(gun->currentMode);
        if (auto* wi = o->getComponent<WeaponIndex>())
            if (std::find(triedWeapons_.begin(), triedWeapons_.end(), wi->setWeapon) == triedWeapons_.end())
                triedWeapons_.push_back(wi->setWeapon);
    }
}

void DemoPilot::lateUpdate() {
    if (over || !input_) return;
    // A pilot that outlives its level (kept across loads) finds the player of the level loaded
    // anew after a death.
    if (bound_ && hadPlayer_ && !look) {
        releaseAll();
        begin();
        if (look) say("the level begins again");
    }
    if (!hadPlayer_) return;
    count();
    keepTally();
    if (demoSeconds > 0 && time().time + time().deltaTime >= demoSeconds - 1e-6) {
        finish();
        return;
    }
    if (!alive()) {
        if (!deathTold_) {
            say(look ? "the player is dead" : "the player is gone");
            deathTold_ = true;
            ++deaths;
            keepTally();
        }
        doing = "dead";
        releaseAll();
        return;
    }
    if (usePressed_) {  // a use is one frame's press
        input_->buttonUp("Fire");
        usePressed_ = false;
    }
    Plan p;
    float distance = 0;
    SceneObject* zombie = nearestZombie(distance);
    target = zombie;
    SceneObject* aid = health && health->hitPoints < lowHealth ? wantedPickup(true) : nullptr;
    if (aid) {
        // Hurt: first aid before anything else, fighting or not.
        doing.assign("pick-up ").append(aid->name());  // in place: this runs every frame
        goFor(p, *aid);
    } else if (SceneObject* found = fetchAfter > 0 && time().time - begunAt_ >= fetchAfter && !throwDown_ ? wantedPickup(false, true) : nullptr) {
        // Late in the level, weapons lying about that it has not used come before fighting.
        doing.assign("pick-up ").append(found->name());
        goFor(p, *found);
    } else if (SceneObject* thing = nextToUse();
               thing && !throwDown_ && !(zombie && (distance < keepDistance || launcherShot(distance)) && armed())) {
        // Things to use come first, but for an enemy already close (a person fends it off) or one
        // far enough for the launcher in hand.
        doing.assign("use ").append(thing->name());
        use(p, *thing);
    } else if (zombie && armed()) {
        doing = "fight";
        fight(p, *zombie, distance);
        if (manageWeapon(p, true)) p.fire = p.rocketHeld = p.shot = p.breath = false;
    } else if (manageWeapon(p, false)) {
        doing = p.reload || p.tap == reloadButton.get() ? "reload" : p.tap == swapButton.get() ? "swap" : "aim";
    } else if (SceneObject* item = wantedPickup()) {
        doing.assign("pick-up ").append(item->name());
        goFor(p, *item);
    } else if (zombie) {
        // Nothing left to shoot with and nothing to pick up: keep it in view and back away.
        doing = "retreat";
        aimAt(p, aimOrigin(), middleOf(*zombie));
        p.vertical = -1;
    } else {
        doing = "route";
        wander(p);
    }
    if (carried()) p.vertical = p.horizontal = 0;  // a lift's deck under way: stay on it
    apply(p);
}

// Something carries the player (a lift's deck it stepped on) and has moved within the last second.
bool DemoPilot::carried() {
    SceneObject* deck = look->playerObject()->parent();
    if (!deck) {
        lastDeck_ = nullptr;
        return false;
    }
    double now = time().time;
    if (lastDeck_.get() != deck) {
        lastDeck_ = deck;
        deckMovedAt_ = -1;
    } else if (math::distance(deck->position(), lastDeckAt_) > 1e-4f) {
        if (deckMovedAt_ < 0) say(TextLine() << "rides the " << (deck->parent() ? deck->parent() : deck)->name());
        deckMovedAt_ = now;
    }
    lastDeckAt_ = deck->position();
    return deckMovedAt_ >= 0 && now - deckMovedAt_ < 1.0;
}

SceneObject* DemoPilot::nextToUse() {
    if (!useRay) return nullptr;
    for (; used < static_cast<int>(useFirst.size()); ++used) {
        SceneObject* thing = useFirst[static_cast<std::size_t>(used)].get();
        if (!thing) continue;
        // A lift sent up by other means (a stray shot at its button) has gone without the pilot.
        if (auto* lift = thing->getComponent<LiftTriggerScript>(); lift && lift->canUse() && ridesItsDeck(*lift)) {
            say(TextLine() << "the " << thing->name() << "'s lift is up already");
            continue;
        }
        return thing;
    }
    return nullptr;
}

// A lift's button fixed to the deck it moves.
bool DemoPilot::ridesItsDeck(const LiftTriggerScript& lift) {
    SceneObject* deck = lift.lift.get();
    return deck && deck != &lift.object() && lift.object().isChildOf(*deck);
}

void DemoPilot::use(Plan& p, SceneObject& thing) {
    // A lift's button that rides on its deck is pressed from the middle of the deck, so that the
    // lift takes the player along; any other thing is walked up to.
    auto* lift = thing.getComponent<LiftTriggerScript>();
    if (SceneObject* deck = lift && ridesItsDeck(*lift) ? lift->lift.get() : nullptr) {
        if (math::length(flat(deck->position() - look->playerObject()->position())) > 0.5f) {
            walkTo(p, deck->position());
            return;
        }
        aimAt(p, useRay->object().position(), middleOf(thing));
    } else {
        walkTo(p, thing.position());
    }
    // The hint is on, and it is this thing the ray is on (the hint for the last may linger).
    if (!useRay->showGui) return;
    RaycastHit hit;
    SceneObject& ray = useRay->object();
    if (!PhysicsWorld::of(world()).rayCast(ray.position(), ray.forward(), hit, useRay->maxRayDistance, useRay->layerMask)) return;
    if (Collider* c = hit.collider.get(); !c || !c->object().isChildOf(thing)) return;
    say(TextLine() << "uses " << thing.name());
    input_->buttonDown("Fire");
    usePressed_ = true;
    // Whatever came after a missing entry is next.
    while (used < static_cast<int>(useFirst.size()) && useFirst[static_cast<std::size_t>(used)].get() != &thing) ++used;
    ++used;
}

void DemoPilot::apply(const Plan& plan) {
    Plan p = plan;
    double now = time().time;
    SceneObject* player = look->playerObject();

    // A walk that gets nowhere for a second becomes a sidestep for a while.
    bool walking = p.vertical != 0 || p.horizontal != 0;
    if (now - spotTime_ >= 1.0) {
        float moved = math::length(flat(player->position() - lastSpot_));
        if (walking && vertical_ != 0 && moved < 0.3f && now >= sidestepUntil_) {
            sidestepUntil_ = now + 0.8;
            sidestepSide_ = -sidestepSide_;
            if (++stuckCount_ >= 3 && !route.empty()) {
                routeIndex = (routeIndex + 1) % static_cast<int>(route.size());
                stuckCount_ = 0;
            }
        } else if (moved >= 0.3f) {
            stuckCount_ = 0;
        }
        lastSpot_ = player->position();
        spotTime_ = now;
    }
    if (walking && now < sidestepUntil_) p.horizontal = sidestepSide_;
    // A mine lying in the open and a ladder behind are seen: such a step becomes one to the side,
    // or none.
    if ((p.vertical != 0 || p.horizontal != 0) && badStep(p.vertical, p.horizontal)) {
        if (!badStep(0, sidestepSide_)) p.vertical = 0, p.horizontal = sidestepSide_;
        else if (!badStep(0, -sidestepSide_)) p.vertical = 0, p.horizontal = -sidestepSide_;
        else p.vertical = p.horizontal = 0;
    }

    // The turning finger: dragged by the angle still to turn, at most turnSpeed; lifted and put
    // down again in the middle of its area when it would leave it.
    if (p.turn) {
        float maxStep = turnSpeed * time().deltaTime;
        float dYaw = math::clamp(math::deltaAngle(look->yaw, p.yaw), -maxStep, maxStep);
        float dPitch = math::clamp(p.pitch - look->pitch, -maxStep, maxStep);
        Vec2 drag{look->sensitivityX != 0 ? dYaw / look->sensitivityX : 0.0f,
                  look->sensitivityY != 0 ? -dPitch / look->sensitivityY : 0.0f};
        if (!lookDown_) {
            lookAt_ = middleOf(dragArea);
            input_->touchDown(kLookFinger, lookAt_);
            lookDown_ = true;
        } else if (drag.x != 0 || drag.y != 0) {
            Vec2 to = lookAt_ + drag;
            if (dragArea.contains(to)) {
                input_->touchMove(kLookFinger, to);
                lookAt_ = to;
            } else {
                input_->touchUp(kLookFinger);
                lookDown_ = false;
            }
        }
    } else if (lookDown_) {
        input_->touchUp(kLookFinger);
        lookDown_ = false;
    }

    if (p.fire != fireDown_ && fireButton) {
        if (p.fire) input_->touchDown(kFireFinger, middleOf(fireButton->pixelInset));
        else input_->touchUp(kFireFinger);
        fireDown_ = p.fire;
    }
    if (p.throwHeld != throwDown_ && !usePressed_) {
        if (p.throwHeld) input_->buttonDown("Fire");
        else input_->buttonUp("Fire");
        throwDown_ = p.throwHeld;
    }
    if (p.rocketHeld != rocketDown_) {
        if (p.rocketHeld) input_->buttonDown("Fire1");
        else input_->buttonUp("Fire1");
        rocketDown_ = p.rocketHeld;
    }

    // The breath-hold rifle's desktop inputs: "Fire2" held, and one press at a time of E, "Fire1" or
    // "Reload", each let go at the next decision.
    for (const auto& [key, name] : pressed_) {
        if (key) input_->keyUp(name);
        else input_->buttonUp(name);
    }
    pressed_.clear();
    if (p.sightsHeld != sightsDown_) {
        if (p.sightsHeld) input_->buttonDown("Fire2");
        else input_->buttonUp("Fire2");
        sightsDown_ = p.sightsHeld;
    }
    if ((p.breath || p.shot || p.reload) && now >= nextPress_) {
        Arm a = hand();
        if (p.breath) {
            input_->keyDown("e");
            pressed_.emplace_back(true, "e");
            steadySince_ = now;
            say("holds its breath");
        } else if (p.shot) {
            input_->buttonDown("Fire1");
            pressed_.emplace_back(false, "Fire1");
        } else {
            input_->buttonDown("Reload");
            pressed_.emplace_back(false, "Reload");
            ++reloads;
            if (a) say(TextLine() << "reloads the " << weaponName(*a.object) << ": " << a.spare << " spare");
        }
        nextPress_ = now + tapGap;
    }

    if (p.vertical != vertical_) input_->axis("Vertical", vertical_ = p.vertical);
    if (p.horizontal != horizontal_) input_->axis("Horizontal", horizontal_ = p.horizontal);

    // Taps last, so a pick-up tap is the frame's last touch (the pick-up flag follows the last).
    if (tapDown_) {
        input_->touchUp(kTapFinger);
        tapDown_ = false;
    } else if (p.tap && now >= nextTap_) {
        input_->touchDown(kTapFinger, middleOf(p.tap->pixelInset));
        tapDown_ = true;
        nextTap_ = now + tapGap;
        Arm a = hand();
        if (p.tap == reloadButton.get()) {
            ++reloads;
            if (a) say(TextLine() << "reloads the " << weaponName(*a.object) << ": " << a.spare << " spare");
        } else if (p.tap == swapButton.get()) {
            ++swaps;
            say("swaps to the next weapon");
        } else if (p.tap == aimButton.get() && a) {
            say(TextLine() << (a.aimed ? "lowers the " : "aims the ") << weaponName(*a.object));
        }
    }
}

// A step to avoid: one that brings the player nearer a mine close by, or one backwards into a
// ladder (backing into its rungs climbs down them, and through the ground).
bool DemoPilot::badStep(float vertical, float horizontal) const {
    const SceneObject& player = *look->playerObject();
    Vec3 step = math::normalized(flat(player.forward()) * vertical + flat(player.right()) * horizontal);
    Vec3 at = player.position(), next = at + step * 0.5f;
    for (LandMineDamage* mine : world().objectsOfType<LandMineDamage>()) {
        if (mine->callFunction) continue;
        Vec3 m = mine->object().position();
        float then = math::length(flat(m - next));
        if (then < mineDistance && then < math::length(flat(m - at))) return true;
    }
    if (vertical < 0) {
        PhysicsWorld::of(world()).overlapSphere(next, 1.0f, nearStep_);
        for (Collider* c : nearStep_)
            if (c->object().compareTag("ladder")) return true;
    }
    return false;
}

void DemoPilot::releaseAll() {
    if (!input_) return;
    if (lookDown_) input_->touchUp(kLookFinger);
    if (fireDown_) input_->touchUp(kFireFinger);
    if (tapDown_) input_->touchUp(kTapFinger);
    lookDown_ = fireDown_ = tapDown_ = false;
    if (usePressed_ || throwDown_) input_->buttonUp("Fire");
    if (rocketDown_) input_->buttonUp("Fire1");
    if (sightsDown_) input_->buttonUp("Fire2");
    for (const auto& [key, name] : pressed_) {
        if (key) input_->keyUp(name);
        else input_->buttonUp(name);
    }
    pressed_.clear();
    usePressed_ = throwDown_ = rocketDown_ = sightsDown_ = false;
    if (vertical_ != 0) input_->axis("Vertical", vertical_ = 0);
    if (horizontal_ != 0) input_->axis("Horizontal", horizontal_ = 0);
}

void DemoPilot::Summary() { sumUp(time().time); }

void DemoPilot::sumUp(double gameSeconds) {
    ScoreManager* score = ScoreManager::find(world());
    log().info(TextLine() << "Demo summary after " << TextLine::Fixed{gameSeconds, 2} << " s of game time");
    log().info(TextLine() << "  kills: " << kills);
    if (score) log().info(TextLine() << "  score: " << score->currentScore << ", rank: " << score->rank);
    log().info(TextLine() << "  shots fired: " << shotsFired);
    log().info(TextLine() << "  reloads: " << reloads << ", swaps: " << swaps << ", pick-ups: " << pickups);
    TextLine line;
    line << "  player";
    if (!health) line << ": no health component";
    else if (health->hitPoints <= 0) line << ": dead";
    else line << " health: " << TextLine::Fixed{health->hitPoints, 0} << " of " << health->maxHitPoints;
    line << ", after " << hitsTaken << (hitsTaken == 1 ? " hit" : " hits");
    if (deaths > 0) line << " (" << deaths << (deaths == 1 ? " death)" : " deaths)");
    log().info(line);
}

void DemoPilot::OnApplicationQuit() {
    // A run that ends before the demo does still gets its summary; a tour sums up by its stages.
    if (over || (demoSeconds <= 0 && object().root()->keptAcrossLoads())) return;
    over = true;
    releaseAll();
    sumUp(time().time);  // the run is over: the clock already stands at its end
}

void DemoPilot::finish() {
    over = true;
    doing = "over";
    releaseAll();
    sumUp(time().time + time().deltaTime);  // at the end of this, the last frame
    world().system<Device>().quit();
}
