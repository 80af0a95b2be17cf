#pragma once
// The native alert-dialog plug-in: a title, a message and one or more buttons; pressing a button
// closes the dialog and calls its completion once with the caption pressed. Dialogs stack: the
// one shown last is on top and is the one a press answers.
//
// Headless, the input timeline answers them: a `dialog "CAPTION"` event (ExternalEvent "dialog",
// [caption]) presses that button on the top dialog at the start of its frame, before any
// component runs. An answer that comes while no dialog is open waits for the next one, which it
// answers at the start of the next frame (a dialog that an answer's completion opens counts as
// opened in that frame). A caption the top dialog does not
// have is refused with an error line and the dialog stays open. A dialog nobody answers stays
// open: the dump lists it (the "dialogs" section, there while a dialog is open or an answer
// waits), and the trace says so when the run ends.
//
// In a window (and headless alike) ModalScreens draws the top dialog and presses the button a tap
// lands on.
//
// Trace events, kind "dialog": {"event": "shown", "title", "buttons"}, {"event": "closed",
// "title", "button"}, {"event": "answer waiting", "button"}, {"event": "still open", "title"}.
#include "engine/core/System.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rm {

class AlertDialogs : public System {
public:
    using Completion = std::function<void(const std::string& buttonPressed)>;
    struct Dialog {
        std::uint64_t id = 0;
        std::string title, message;
        std::vector<std::string> buttons;
        Completion completion;
    };

    explicit AlertDialogs(World& world) : System(world) {}
    static AlertDialogs& of(World& world);

    void showMultipleButtonsAlert(std::string title, std::string message, std::vector<std::string> buttons, Completion completion);
    void showAlert(std::string title, std::string message, std::string button, Completion completion) {
        showMultipleButtonsAlert(std::move(title), std::move(message), std::vector<std::string>{std::move(button)},
                                 std::move(completion));
    }

    // Open dialogs, the top one last.
    const std::vector<Dialog>& open() const { return open_; }
    const Dialog* top() const { return open_.empty() ? nullptr : &open_.back(); }
    // Presses a button of the top dialog (a tap in the window, an answer of the timeline). False,
    // with an error line, when no dialog is open or the top one has no such button.
    bool press(const std::string& caption);
    const std::deque<std::string>& waitingAnswers() const { return waiting_; }

    // Before the screens in front of the game (ModalScreens) look at this frame's taps.
    int order() const override { return -90; }
    void beginFrame() override;
    // The runner calls this once when the run ends.
    void runEnded();

private:
    std::vector<Dialog> open_;
    std::deque<std::string> waiting_;
    std::uint64_t nextId_ = 1;
};

}  // namespace rm
