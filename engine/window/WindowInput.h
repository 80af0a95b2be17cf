#pragma once
// Input from the window, as the input source of a played world. SDL events are turned into
// timeline events as they arrive and applied at the start of the next frame, so a frame sees
// exactly what a replay of the recording gives it:
//   - the mouse is a finger while the cursor is free: a left press, drag and release are a touch
//     (finger 0) beginning, moving and ending, so touch buttons, the view drag and menus work;
//   - real touches are touches (fingers from 1 on); the mouse events SDL makes from them are
//     dropped, or a tap would count twice;
//   - every key reaches the game by its name, and the bindings add the named axes and buttons;
//     while the cursor is locked, mouse motion is "Mouse X"/"Mouse Y" and mouse buttons press
//     their bound buttons;
//   - losing the window's focus lets go of everything held.
// With a recorder set, every applied event is written as a timeline line at its frame number;
// `ravenmoor run --input` replays the file to the same state.
#include "engine/content/InputTimeline.h"
#include "engine/window/KeyBindings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

union SDL_Event;

namespace rm {

class WindowInput : public InputSource {
public:
    static constexpr int kMouseFinger = 0;

    explicit WindowInput(KeyBindings bindings) : bindings_(std::move(bindings)) {}

    // The window's size in its own coordinates and the game's screen in pixels: positions are
    // scaled from one to the other and turned to the game's bottom-left origin.
    void setSizes(int windowWidth, int windowHeight, int screenWidth, int screenHeight);
    void setCursorLocked(bool locked) { locked_ = locked; }
    void handle(const SDL_Event& e);
    // An event made outside SDL (the first frame's screen size), applied and recorded alike.
    void queue(TimelineEvent e) { pending_.push_back(std::move(e)); }

    // A timeline played under the window's own input (`play --input`), fed first.
    void setUnder(std::shared_ptr<InputSource> under) { under_ = std::move(under); }
    void feed(Input& input, std::uint64_t frame, double time) override;
    void setRecorder(std::ostream* out) { record_ = out; }

private:
    Vec2 toScreen(float windowX, float windowY) const;
    void key(const std::string& name, bool down);
    void mouseButton(int button, bool down, Vec2 at);
    void button(const std::string& name, bool down);
    void releaseAll();
    void push(TimelineEvent::Kind k, int id = 0, Vec2 p = Vec2(0.0f), const std::string& name = {}, float value = 0);

    KeyBindings bindings_;
    std::vector<TimelineEvent> pending_;
    std::ostream* record_ = nullptr;
    std::shared_ptr<InputSource> under_;
    int windowW_ = 1, windowH_ = 1, screenW_ = 1, screenH_ = 1;
    bool locked_ = false;
    bool mouseFingerDown_ = false;
    std::set<std::string> keysHeld_;
    std::map<std::string, int> buttonHolds_;  // named button -> how many keys or mouse buttons hold it
    std::map<std::string, float> axes_;       // bound axes as last sent
    std::set<int> mouseHeld_;
    std::map<std::int64_t, int> fingers_;     // SDL finger id -> our finger id
};

}  // namespace rm
