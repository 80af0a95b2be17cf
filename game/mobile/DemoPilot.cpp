#include "game/mobile/DemoPilot.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/ScoreManager.h"
#include "game/enemies/BeastAI.h"
#include "game/enemies/ZombieDamage.h"
#include "game/mobile/DemoInput.h"
#include "game/player/FPSCcameraScript.h"
#include "game/mobile/TouchLook.h"
#include "game/player/Medic.h"
#include "game/player/PlayerDamageNew.h"
#include "game/weapons/Pickup.h"
#include "game/weapons/WeaponIndex.h"
#include "game/weapons/WeaponManager.h"
#include "game/weapons/WeaponScriptNEW.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace rm;

RM_DESCRIBE(DemoPilot, "DemoPilot") {
    c.about("Plays a level through the same touches and axes a person gives (the demo, and tests).");
    c.field("look", &DemoPilot::look);
    c.field("useRay", &DemoPilot::useRay);
    c.field("useFirst", &DemoPilot::useFirst);
    c.field("weapons", &DemoPilot::weapons);
    c.field("health", &DemoPilot::health);
    c.field("fireButton", &DemoPilot::fireButton);
    c.field("reloadButton", &DemoPilot::reloadButton);
    c.field("swapButton", &DemoPilot::swapButton);
    c.field("pickupButton", &DemoPilot::pickupButton);
    c.field("dragArea", &DemoPilot::dragArea);
    c.field("sightRange", &DemoPilot::sightRange);
    c.field("sightMask", &DemoPilot::sightMask);
    c.field("turnSpeed", &DemoPilot::turnSpeed);
    c.field("scanSpeed", &DemoPilot::scanSpeed);
    c.field("aimTolerance", &DemoPilot::aimTolerance);
    c.field("keepDistance", &DemoPilot::keepDistance);
    c.field("retreatDistance", &DemoPilot::retreatDistance);
    c.field("route", &DemoPilot::route);
    c.field("arriveDistance", &DemoPilot::arriveDistance);
    c.field("swapEvery", &DemoPilot::swapEvery);
    c.field("idleReload", &DemoPilot::idleReload);
    c.field("lowHealth", &DemoPilot::lowHealth);
    c.field("lowAmmo", &DemoPilot::lowAmmo);
    c.field("tapGap", &DemoPilot::tapGap);
    c.field("demoSeconds", &DemoPilot::demoSeconds);
    c.state("shotsFired", &DemoPilot::shotsFired);
    c.state("kills", &DemoPilot::kills);
    c.state("reloads", &DemoPilot::reloads);
    c.state("swaps", &DemoPilot::swaps);
    c.state("pickups", &DemoPilot::pickups);
    c.state("hitsTaken", &DemoPilot::hitsTaken);
    c.state("doing", &DemoPilot::doing);
    c.state("target", &DemoPilot::target);
    c.state("routeIndex", &DemoPilot::routeIndex);
    c.state("used", &DemoPilot::used);
    c.state("over", &DemoPilot::over);
    c.state("deaths", &DemoPilot::deaths);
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

bool hasAmmo(const WeaponScriptNEW* w) { return w && (w->bulletsLeft > 0 || w->magazines > 0); }

// Spare ammunition counted in magazines, whichever way the weapon counts it.
int spareMagazines(const WeaponScriptNEW& w) {
    if (w.ammoMode == WeaponScriptNEW::Ammo::Bullets) return w.bulletsPerMag > 0 ? w.magazines / w.bulletsPerMag : 0;
    return w.magazines;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string nameOf(const WeaponScriptNEW& w) { return w.Name.empty() ? w.object().name() : w.Name; }

// The pilot's counts for the whole run: a death restarts the level, and with it the pilot, whose
// summary still covers every life.
struct DemoTally {
    bool kept = false;
    int shotsFired = 0, kills = 0, reloads = 0, swaps = 0, pickups = 0, hitsTaken = 0, deaths = 0;
};

}  // namespace

void DemoPilot::say(const std::string& text) const { log().info("[" + fixed(time().time, 2) + "] " + text); }

void DemoPilot::start() {
    Input& in = input();
    input_ = std::dynamic_pointer_cast<DemoInput>(in.sharedSource());
    if (!input_) {
        input_ = std::make_shared<DemoInput>(in.sharedSource());
        in.setSource(input_);
    }
    hadPlayer_ = static_cast<bool>(look);
    if (!look) say("Demo pilot: no TouchLook to turn the view with; it does not play");
    if (!weapons) say("Demo pilot: no WeaponManager; it will not fight");
    if (weapons)
        for (const ObjectRef& w : weapons->weaponsInGame)
            if (w)
                if (auto* gun = w->getComponent<WeaponScriptNEW>()) ammo_.push_back({gun, gun->bulletsLeft, gun->projectiles});
    if (health) lastHealth_ = health->hitPoints;
    if (look) {
        lastSpot_ = look->playerObject()->position();
        spotTime_ = time().time;
    }
    DemoTally& tally = world().system<Device>().shared<DemoTally>();
    if (tally.kept) {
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

WeaponScriptNEW* DemoPilot::held() const {
    if (!weapons) return nullptr;
    int slot = weapons->weaponToSelect;
    if (slot < 0 || slot >= static_cast<int>(weapons->weaponsInUse.size())) return nullptr;
    SceneObject* o = weapons->weaponsInUse[static_cast<std::size_t>(slot)].get();
    if (!o || !o->activeInHierarchy()) return nullptr;
    return o->getComponent<WeaponScriptNEW>();
}

SceneObject* DemoPilot::eye() const {
    if (!look) return nullptr;
    if (SceneObject* cam = look->camera()) return cam;
    return look->playerObject();
}

// Shots leave from the weapon's parent along the weapon's forward axis.
Vec3 DemoPilot::aimOrigin() const {
    if (WeaponScriptNEW* w = held(); w && w->object().parent()) return w->object().parent()->position();
    return eye()->position();
}

Vec3 DemoPilot::aimForward() const {
    if (WeaponScriptNEW* w = held()) return w->object().forward();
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

SceneObject* DemoPilot::wantedPickup(bool healthOnly) const {
    SceneObject* player = look->playerObject();
    Vec3 from = player->position();
    WeaponScriptNEW* w = held();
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
        if (!p->object().compareTag("Ammo")) continue;
        bool wanted = false;
        using T = PickupType;
        using M = WeaponScriptNEW::fireMode;
        if (healthOnly && p->pickupType != T::Health) continue;
        switch (p->pickupType) {
        case T::Health: wanted = hurt; break;
        case T::RifleMagazines: wanted = w && w->firstMode == M::auto_ && spareMagazines(*w) <= lowAmmo; break;
        case T::PistolMagazines: wanted = w && w->firstMode == M::semi && spareMagazines(*w) <= lowAmmo; break;
        case T::Projectiles: wanted = w && w->secondMode == M::launcher && w->projectiles <= lowAmmo; break;
        case T::Rockets: wanted = w && w->firstMode == M::launcher && w->projectiles <= lowAmmo; break;
        default: break;
        }
        if (wanted) consider(p->object());
    }
    if (hurt)
        for (Medic* m : world().objectsOfType<Medic>()) consider(m->object());
    if (weapons && !healthOnly) {
        const auto& inGame = weapons->weaponsInGame;
        for (WeaponIndex* wi : world().objectsOfType<WeaponIndex>()) {
            int n = wi->setWeapon;
            if (n < 0 || n >= static_cast<int>(inGame.size()) || !inGame[static_cast<std::size_t>(n)]) continue;
            if (wi->object().isChildOf(*player) || &wi->object() == inGame[static_cast<std::size_t>(n)].get()) continue;
            if (std::find(triedWeapons_.begin(), triedWeapons_.end(), n) != triedWeapons_.end()) continue;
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
    Vec3 from = aimOrigin();
    Vec3 at = middleOf(zombie);
    aimAt(p, from, at);
    WeaponScriptNEW* w = held();
    bool ready = w && w->selected && !w->reloading && w->bulletsLeft > 0 && distance <= w->range;
    p.fire = ready && math::angle(aimForward(), at - from) <= aimTolerance;
    if (distance > keepDistance) p.vertical = 1;
    else if (distance < retreatDistance) p.vertical = -1;
}

WeaponScriptNEW* DemoPilot::nextWeapon() const {
    if (!weapons || weapons->weaponsInUse.size() < 2) return nullptr;
    std::size_t next = static_cast<std::size_t>(weapons->weaponToSelect + 1) % weapons->weaponsInUse.size();
    SceneObject* o = weapons->weaponsInUse[next].get();
    return o ? o->getComponent<WeaponScriptNEW>() : nullptr;
}

// Still able to fight: the weapon in hand has rounds, or the next one has; or a switch is under
// way, which is waited for.
bool DemoPilot::armed() const {
    WeaponScriptNEW* w = held();
    return !w || !w->selected || hasAmmo(w) || hasAmmo(nextWeapon());
}

bool DemoPilot::manageWeapon(Plan& p, bool inFight) {
    WeaponScriptNEW* w = held();
    if (!w || !w->selected || w->reloading || w->draw || !weapons) return false;
    // Swapping to an empty weapon helps nobody.
    bool canSwap = weapons->canSwitch && hasAmmo(nextWeapon());
    if (w->bulletsLeft <= 0) {
        if (w->magazines > 0 && reloadButton) {
            p.tap = reloadButton.get();
            return true;
        }
        if (canSwap && swapButton) {
            p.tap = swapButton.get();
            return true;
        }
        return false;
    }
    if (inFight) return false;
    if (w->magazines > 0 && reloadButton && w->bulletsLeft < idleReload * static_cast<float>(w->bulletsPerMag)) {
        p.tap = reloadButton.get();
        return true;
    }
    if (swapEvery > 0 && canSwap && swapButton && time().time - heldSince_ >= swapEvery) {
        p.tap = swapButton.get();
        return true;
    }
    return false;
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
    if (it == goals_.end()) goals_.push_back({&item, item.name(), time().time});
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

void DemoPilot::count() {
    double now = time().time;
    ScoreManager* score = ScoreManager::find(world());
    // Zombies seen alive that are gone now were killed.
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->body) {
            ++it;
            continue;
        }
        ++kills;
        std::string line = it->name + " is down";
        if (score) line += ": score " + std::to_string(score->currentScore) + ", rank " + std::to_string(score->rank);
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
            say("picks up " + it->name);
        } else if (now - it->lastWanted < 2.0) {
            ++it;
            continue;
        }
        it = goals_.erase(it);
    }
    for (Ammo& a : ammo_) {
        if (!a.gun) continue;
        if (a.gun->bulletsLeft < a.bullets) shotsFired += a.bullets - a.gun->bulletsLeft;
        if (a.gun->projectiles < a.projectiles) shotsFired += a.projectiles - a.gun->projectiles;
        a.bullets = a.gun->bulletsLeft;
        a.projectiles = a.gun->projectiles;
    }
    if (health && lastHealth_ > 0) {
        float hp = health->hitPoints;
        if (hp < lastHealth_ - 0.5f) {
            ++hitsTaken;
            say("the player takes " + fixed(lastHealth_ - hp, 0) + " damage: health " + fixed(std::max(hp, 0.0f), 0));
        } else if (hp > lastHealth_ + 1.5f) {
            say("the player heals to " + fixed(hp, 0));
        }
        lastHealth_ = hp;
    }
    WeaponScriptNEW* w = held();
    if (w && w->selected && lastHeld_.get() != w) {
        say("draws the " + nameOf(*w) + ": " + std::to_string(w->bulletsLeft) + " in the magazine, " +
            std::to_string(w->magazines) + " spare");
        lastHeld_ = w;
        heldSince_ = now;
        if (auto* wi = w->object().getComponent<WeaponIndex>())
            if (std::find(triedWeapons_.begin(), triedWeapons_.end(), wi->setWeapon) == triedWeapons_.end())
                triedWeapons_.push_back(wi->setWeapon);
    }
}

void DemoPilot::lateUpdate() {
    if (over || !input_ || !hadPlayer_) return;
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
    } else if (SceneObject* thing = nextToUse()) {
        doing.assign("use ").append(thing->name());
        use(p, *thing);
    } else if (zombie && armed()) {
        doing = "fight";
        fight(p, *zombie, distance);
        if (manageWeapon(p, true)) p.fire = false;
    } else if (manageWeapon(p, false)) {
        doing = p.tap == reloadButton.get() ? "reload" : "swap";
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
    apply(p);
}

SceneObject* DemoPilot::nextToUse() const {
    if (!useRay) return nullptr;
    for (std::size_t i = static_cast<std::size_t>(used); i < useFirst.size(); ++i)
        if (SceneObject* thing = useFirst[i].get()) return thing;
    return nullptr;
}

void DemoPilot::use(Plan& p, SceneObject& thing) {
    walkTo(p, thing.position());
    if (!useRay->showGui) return;
    say("uses " + thing.name());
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
        WeaponScriptNEW* w = held();
        if (p.tap == reloadButton.get()) {
            ++reloads;
            if (w) say("reloads the " + nameOf(*w) + ": " + std::to_string(w->magazines) + " spare");
        } else if (p.tap == swapButton.get()) {
            ++swaps;
            say("swaps to the next weapon");
        }
    }
}

void DemoPilot::releaseAll() {
    if (!input_) return;
    if (lookDown_) input_->touchUp(kLookFinger);
    if (fireDown_) input_->touchUp(kFireFinger);
    if (tapDown_) input_->touchUp(kTapFinger);
    lookDown_ = fireDown_ = tapDown_ = false;
    if (usePressed_) input_->buttonUp("Fire");
    usePressed_ = false;
    if (vertical_ != 0) input_->axis("Vertical", vertical_ = 0);
    if (horizontal_ != 0) input_->axis("Horizontal", horizontal_ = 0);
}

void DemoPilot::Summary() { sumUp(time().time); }

void DemoPilot::sumUp(double gameSeconds) {
    ScoreManager* score = ScoreManager::find(world());
    log().info("Demo summary after " + fixed(gameSeconds, 2) + " s of game time");
    log().info("  kills: " + std::to_string(kills));
    if (score) log().info("  score: " + std::to_string(score->currentScore) + ", rank: " + std::to_string(score->rank));
    log().info("  shots fired: " + std::to_string(shotsFired));
    log().info("  reloads: " + std::to_string(reloads) + ", swaps: " + std::to_string(swaps) +
               ", pick-ups: " + std::to_string(pickups));
    std::string hits = ", after " + std::to_string(hitsTaken) + (hitsTaken == 1 ? " hit" : " hits");
    if (deaths > 0) hits += " (" + std::to_string(deaths) + (deaths == 1 ? " death)" : " deaths)");
    if (!health) log().info("  player: no health component" + hits);
    else if (health->hitPoints <= 0) log().info("  player: dead" + hits);
    else
        log().info("  player health: " + fixed(health->hitPoints, 0) + " of " + std::to_string(health->maxHitPoints) + hits);
}

void DemoPilot::OnApplicationQuit() {
    // A run that ends before the demo does still gets its summary.
    if (over) return;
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
