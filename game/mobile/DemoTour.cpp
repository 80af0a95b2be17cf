/*
 * Takes the stages one after another through a single run, switching on each stage's object once
 * its scene is active and off again when it has finished. A stage object's active flag doubles as
 * the mark that it is under way, so start() must switch them all off before update() first looks.
 * `stage` moves only forward, and `loadAsked` belongs to the current stage. The run closes through
 * end(), which logs the totals and quits, whether the list is done, a scene cannot be loaded or
 * the application is closed early.
 */
#include "game/mobile/DemoTour.h"

#include "engine/core/Log.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/mobile/DemoInput.h"
#include "game/mobile/DemoText.h"
#include "game/mobile/DemoStage.h"

#include <cstdio>
#include <sstream>

using namespace rm;
using demo::fixed;

RM_DESCRIBE(DemoTour, "DemoTour") {
    c.about("Plays the demo pilot's stages in turn, each in its own scene, in one run (kept across scene loads).");
    c.field("stages", &DemoTour::stages).means("the stages' objects (each with a DemoStage), played in this order");
    c.field("deviceEvents", &DemoTour::deviceEvents)
        .means("timeline events that make the device a phone, posted at the start (\"gyroscope present\")");
    c.state("stage", &DemoTour::stage).means("the stage under way, from 0");
    c.state("loadAsked", &DemoTour::loadAsked).means("that stage's scene was asked for");
    c.state("over", &DemoTour::over).means("every stage has been played");
    c.method<&DemoTour::OnApplicationQuit>("OnApplicationQuit");
    c.validate([](const DemoTour& t, std::vector<FieldProblem>& out) {
        // An event of blanks alone has no first word, and start() takes that word as the event's
        // kind.
        for (const std::string& e : t.deviceEvents)
            if (e.find_first_not_of(' ') == std::string::npos) {
                out.push_back({"deviceEvents", "an empty event"});
                break;
            }
    });
}

namespace {

DemoStage* stageOf(const ObjectRef& o) { return o ? o->getComponent<DemoStage>() : nullptr; }

}  // namespace

void DemoTour::say(std::string_view text) const { demo::say(time().time, text); }

// Scenes come and go under the tour.
void DemoTour::awake() { object().root()->keepAcrossLoads(); }

void DemoTour::start() {
    input_ = DemoInput::over(input());
    startedAt_ = time().time;
    for (const ObjectRef& s : stages)
        if (s) s->setActive(false);
    for (const std::string& e : deviceEvents) {
        // Splits at blanks: "gyroscope present" becomes the kind "gyroscope" with the one argument
        // "present".
        std::istringstream words(e);
        ExternalEvent ev;
        words >> ev.kind;
        for (std::string w; words >> w;) ev.args.push_back(w);
        input_->post(std::move(ev));
    }
    for (const ObjectRef& s : stages)
        if (s && !s->getComponent<DemoStage>()) say("Tour: \"" + s->name() + "\" has no DemoStage; it is passed over");
    say("The tour begins: " + std::to_string(stages.size()) + (stages.size() == 1 ? " stage" : " stages"));
}

void DemoTour::update() {
    if (over) return;
    Device& device = world().system<Device>();
    // Loops so that entries without a stage are skipped, and a finished stage can give way to the
    // next, within one frame. It returns as soon as there is something to wait for.
    while (stage < static_cast<int>(stages.size())) {
        SceneObject* o = stages[static_cast<std::size_t>(stage)].get();
        DemoStage* s = stageOf(stages[static_cast<std::size_t>(stage)]);
        if (!s) {
            ++stage;
            continue;
        }
        if (o->activeSelf()) {
            if (!s->finished()) return;
            // The summary comes before switching off, which in turn lets the stage release its
            // keys and finger.
            s->sumUp(stage + 1);
            o->setActive(false);
            ++stage;
            loadAsked = false;
            continue;
        }
        // If the last stage's exit already led to this scene, or two stages share one, no load is
        // asked for.
        if (device.activeScene() == s->scene) {
            o->setActive(true);
            return;
        }
        // Asks once per stage; later frames just wait here until the scene becomes active.
        if (!loadAsked) {
            loadAsked = true;
            if (device.requestLoad(s->scene)) {
                say("the tour goes on in " + s->scene);
            } else {
                say("the tour cannot load \"" + s->scene + "\"; it ends here");
                end();
            }
        }
        return;
    }
    end();
}

void DemoTour::end() {
    // Set before quit() is called, `over` makes the quit handler and any later update() return at
    // once, so the summary is logged a single time.
    if (over) return;
    over = true;
    log().info("Tour summary after " + fixed(time().time - startedAt_, 2) + " s of game time: " +
               std::to_string(std::min<int>(stage, static_cast<int>(stages.size()))) + " of " + std::to_string(stages.size()) +
               " stages played, " + std::to_string(world().system<RunCounters>().value("kills")) + " kills");
    world().system<Device>().quit();
}

void DemoTour::OnApplicationQuit() {
    // A run cut short still sums up the stage under way.
    if (over) return;
    // Only a stage that is switched on has something to report; one still waiting for its scene is
    // left out. This must come before end(), so the stage's lines precede the totals.
    if (stage < static_cast<int>(stages.size()))
        if (DemoStage* s = stageOf(stages[static_cast<std::size_t>(stage)]); s && s->object().activeSelf()) s->sumUp(stage + 1);
    end();
}
