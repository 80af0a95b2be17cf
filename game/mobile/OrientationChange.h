#pragma once
// Watches the screen twice a second and tells its subscribers when the screen size or the device
// orientation changes. Its state is the class's, not the object's: one set of subscriber lists and
// last-seen values for the whole run of the app, kept in the device's run-wide slot so that every
// world (every test) starts afresh.
//
// Subscribers are held by a handle to the component that subscribed: once that component is gone
// it is dropped from the list and never called, whether or not it unsubscribed. Subscribers are
// called in subscription order; one that subscribes or unsubscribes during a call takes effect
// from the next report on.
//
// `isAlive` becomes false for good when any OrientationChange object is destroyed, so an
// OrientationChange in a later scene of the same run checks nothing.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/device/Device.h"

#include <functional>
#include <vector>

template <class Arg>
class LayoutSubscribers {
public:
    using Call = std::function<void(Arg)>;
    void subscribe(const rm::Component& owner, Call call) { entries_.push_back({rm::Ref<rm::Component>(&owner), std::move(call)}); }
    // Every subscription `owner` made to this list.
    void unsubscribe(const rm::Component& owner) {
        std::erase_if(entries_, [&](const Entry& e) { return e.owner.get() == &owner || !e.owner; });
    }
    void report(Arg value) {
        std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e.owner) e.call(value);
    }
    // Subscribers whose component still exists.
    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.owner); }));
    }

private:
    struct Entry {
        rm::Ref<rm::Component> owner;
        Call call;
    };
    std::vector<Entry> entries_;
};

class OrientationChange : public rm::Component {
    RM_COMPONENT_CLASS(OrientationChange)

    // The class-wide fields, one set per run.
    struct ClassState {
        LayoutSubscribers<rm::Vec2> OnResolutionChange;
        LayoutSubscribers<rm::DeviceOrientation> OnOrientationChange;
        float CheckDelay = 0.5f;
        rm::Vec2 resolution{0.0f, 0.0f};
        rm::DeviceOrientation orientation = rm::DeviceOrientation::Unknown;
        bool isAlive = true;
    };
    static ClassState& of(rm::World& world);

    void start() override;
    void onDestroy() override;

private:
    rm::Routine CheckForChange();
};
