#pragma once
// A screen of touch buttons, fingers scripted frame by frame, and an observer that writes down
// every notification the buttons post, in order.
#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "engine/services/NotificationHub.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace buttontest {

// Finger events by frame number.
class TouchScript : public rm::InputSource {
public:
    void at(std::uint64_t frame, std::function<void(rm::Input&)> event) { events_.emplace(frame, std::move(event)); }
    void feed(rm::Input& input, std::uint64_t frame, double) override {
        auto [from, to] = events_.equal_range(frame);
        for (auto it = from; it != to; ++it) it->second(input);
    }

private:
    std::multimap<std::uint64_t, std::function<void(rm::Input&)>> events_;
};

// Observes every notification a button posts.
class PostLog : public rm::Component {
    RM_COMPONENT_CLASS(PostLog)
    std::vector<std::string> posts;
    void start() override;
    void CheckFireSemi() { posts.push_back("CheckFireSemi"); }
    void Aiming() { posts.push_back("Aiming"); }
    void Reload() { posts.push_back("Reload"); }
    void SwitchMode() { posts.push_back("SwitchMode"); }
    void SwapNext() { posts.push_back("SwapNext"); }
    void SwapPrevious() { posts.push_back("SwapPrevious"); }
    void Pickupz() { posts.push_back("Pickupz"); }
    void Pickupzn() { posts.push_back("Pickupzn"); }
    void Lights() { posts.push_back("Lights"); }
    // What was posted since the last call.
    std::vector<std::string> take() { return std::exchange(posts, {}); }
};

struct ButtonScene {
    rm::World world;
    std::shared_ptr<TouchScript> touches = std::make_shared<TouchScript>();
    PostLog* log = nullptr;
    rm::Texture pressed, idle, other;

    ButtonScene() {
        pressed.name = "pressed";
        idle.name = "idle";
        other.name = "other";
        world.input().setSource(touches);
        log = world.createObject("PostLog").addComponent<PostLog>();
    }

    // A button of class B on its own object with a screen texture at `rect`, its two pictures set
    // through its class description (by field name, as a scene would).
    template <class B>
    B& add(const std::string& name, rm::Rect rect, const char* pressedField, const char* idleField) {
        auto& o = world.createObject(name);
        auto* screen = o.addComponent<rm::ScreenTexture>();
        screen->pixelInset = rect;
        auto* b = o.addComponent<B>();
        setPicture(*b, pressedField, &pressed);
        setPicture(*b, idleField, &idle);
        return *b;
    }
    static void setPicture(rm::Component& b, const char* field, const rm::Texture* t) {
        const rm::FieldInfo* f = b.classInfo().field(field);
        ASSERT_NE(f, nullptr) << field;
        ASSERT_TRUE(f->set(b, rm::Value(static_cast<const rm::Asset*>(t)))) << field;
    }
    static const rm::Texture* shown(const rm::Component& b) { return b.getComponent<rm::ScreenTexture>()->texture; }
    static int touchCount(const rm::Component& b) {
        return *b.classInfo().field("touchCount")->get(b).as<int>();
    }

    void down(std::uint64_t frame, int finger, rm::Vec2 p) {
        touches->at(frame, [=](rm::Input& in) { in.touchDown(finger, p); });
    }
    void move(std::uint64_t frame, int finger, rm::Vec2 p) {
        touches->at(frame, [=](rm::Input& in) { in.touchMove(finger, p); });
    }
    void up(std::uint64_t frame, int finger) {
        touches->at(frame, [=](rm::Input& in) { in.touchUp(finger); });
    }
    std::uint64_t frame() const { return world.time().frameCount; }
};

}  // namespace buttontest
