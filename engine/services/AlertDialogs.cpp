/*
 * Keeps a stack of open alert dialogs and a queue of captions waiting to answer them. Input events
 * of kind "dialog" fill the queue in beginFrame, which feeds it through press; a tap on a drawn
 * button takes the same path, so both check the caption, trace and call the completion alike. Ids
 * are handed out in rising order, which lets beginFrame tell the dialogs that were open before it
 * began answering from those opened by the answers.
 */
#include "engine/services/AlertDialogs.h"

#include "engine/content/SceneDump.h"
#include "engine/core/World.h"

#include <algorithm>

namespace rm {

namespace {

std::string jsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + jsonString(items[i]);
    return out + "]";
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

Json::Value dialogsState(World& world) {
    // Nothing to say while no dialog is up or waited for: runs without dialogs dump as before.
    const AlertDialogs* d = world.findSystem<AlertDialogs>();
    if (!d || (d->open().empty() && d->waitingAnswers().empty())) return Json::Value();
    Json::Value out(Json::objectValue);
    out["open"] = Json::Value(Json::arrayValue);
    for (const auto& dlg : d->open()) {
        Json::Value o(Json::objectValue);
        o["title"] = dlg.title;
        o["message"] = dlg.message;
        o["buttons"] = Json::Value(Json::arrayValue);
        for (const auto& b : dlg.buttons) o["buttons"].append(b);
        out["open"].append(o);
    }
    out["answersWaiting"] = Json::Value(Json::arrayValue);
    for (const auto& a : d->waitingAnswers()) out["answersWaiting"].append(a);
    return out;
}

}  // namespace

RM_DUMP_SECTION("dialogs", &dialogsState);

AlertDialogs& AlertDialogs::of(World& world) { return world.system<AlertDialogs>(); }

void AlertDialogs::showMultipleButtonsAlert(std::string title, std::string message, std::vector<std::string> buttons, Completion completion) {
    if (buttons.empty()) {
        // A dialog nobody could close would hold the screen for good.
        log().error("Alert dialog \"" + title + "\" has no button; it is not shown");
        return;
    }
    // Traced before the push below, which moves the title and the buttons away.
    if (world_.tracing())
        world_.trace("dialog", {{"event", jsonString("shown")}, {"title", jsonString(title)}, {"buttons", jsonList(buttons)}});
    // nextId_ only grows, so a dialog's id is above that of every dialog shown before it;
    // beginFrame relies on this.
    open_.push_back(Dialog{nextId_++, std::move(title), std::move(message), std::move(buttons), std::move(completion)});
}

bool AlertDialogs::press(const std::string& caption) {
    if (open_.empty()) {
        log().error("Alert dialog button \"" + caption + "\" pressed while no dialog is open");
        return false;
    }
    const Dialog& top = open_.back();
    if (std::find(top.buttons.begin(), top.buttons.end(), caption) == top.buttons.end()) {
        log().error("Alert dialog \"" + top.title + "\" has no button \"" + caption + "\" (its buttons: " + joined(top.buttons) +
                    "); it stays open");
        return false;
    }
    // Off the stack before the completion runs: it may show the next dialog.
    Dialog closed = std::move(open_.back());
    open_.pop_back();
    if (world_.tracing())
        world_.trace("dialog", {{"event", jsonString("closed")}, {"title", jsonString(closed.title)}, {"button", jsonString(caption)}});
    // closed is a local, so it outlives a completion that pushes onto open_ and makes the vector
    // reallocate. An empty completion is allowed and skipped.
    if (closed.completion) closed.completion(caption);
    return true;
}

void AlertDialogs::beginFrame() {
    for (const ExternalEvent& e : world_.input().events()) {
        if (e.kind != "dialog") continue;
        if (e.args.size() != 1) {
            log().error("Input event 'dialog': expected one button caption; the event is ignored");
            continue;
        }
        waiting_.push_back(e.args[0]);
        if (open_.empty() && world_.tracing())
            world_.trace("dialog", {{"event", jsonString("answer waiting")}, {"button", jsonString(e.args[0])}});
    }
    // A dialog that an answer's completion opens is not on screen yet; its answer comes next frame.
    const std::uint64_t onScreen = nextId_;
    // With dialog 4 on top, nextId_ and so onScreen are 5. An answer closes 4; if its completion
    // opens a dialog, that one gets id 5, fails 5 < 5 and ends the loop, and the remaining answers
    // stay queued.
    while (!waiting_.empty() && !open_.empty() && open_.back().id < onScreen) {
        std::string answer = std::move(waiting_.front());
        waiting_.pop_front();
        // The answer has already left the queue, so a caption the top dialog refuses is spent, and
        // the next answer is tried on the same dialog.
        press(answer);
    }
}

void AlertDialogs::runEnded() {
    if (!world_.tracing()) return;
    // In the order they were shown, so the top dialog is traced last.
    for (const auto& d : open_) world_.trace("dialog", {{"event", jsonString("still open")}, {"title", jsonString(d.title)}});
}

}  // namespace rm
