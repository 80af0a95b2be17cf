#pragma once
// Interim routine scheduler so the engine core builds and its tests run; the pooled scheduler with
// direct child awaits replaces this file.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rm {

struct RoutineRef {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool empty() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineRef&) const = default;
};

class RoutineScheduler;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;
    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

struct RoutineOwner {
    std::vector<RoutineRef> refs;
    bool closed = false;
};

class RoutineScheduler {
public:
    std::function<void(const std::string&)> onError;

    ~RoutineScheduler() {
        for (auto& s : slots_)
            if (s.h) s.h.destroy();
    }
    RoutineRef start(Routine r, RoutineOwner& owner) {
        auto h = r.release();
        if (!h) return {};
        uint32_t i = 0;
        while (i < slots_.size() && slots_[i].h) ++i;
        if (i == slots_.size()) slots_.push_back({});
        Slot& s = slots_[i];
        s.gen = s.gen + 1;
        s.h = h;
        s.owner = &owner;
        s.wait = Wait::None;
        h.promise().scheduler = this;
        h.promise().slot = i;
        RoutineRef ref{i, s.gen};
        owner.refs.push_back(ref);
        resume(ref);
        return ref;
    }
    void setTime(double t) { now_ = t; }
    double time() const { return now_; }
    void resumeFrame() {
        ++frame_;
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (!s.h || s.issuedFrame >= frame_) continue;
            bool due = (s.wait == Wait::Frame) || (s.wait == Wait::Seconds && s.wake <= now_ + 1e-9) ||
                       (s.wait == Wait::Child && !isRunning(s.child));
            if (due) resume({i, s.gen});
        }
    }
    void kill(RoutineRef r) {
        if (!isRunning(r)) return;
        Slot& s = slots_[r.index];
        auto h = s.h;
        s.h = {};
        s.gen++;
        if (s.owner) std::erase(s.owner->refs, r);
        if (s.running) s.pendingDestroy = h;
        else h.destroy();
    }
    void killAll(RoutineOwner& o) {
        auto refs = o.refs;
        for (auto r : refs) kill(r);
    }
    bool isRunning(RoutineRef r) const { return r.index < slots_.size() && slots_[r.index].h && slots_[r.index].gen == r.generation; }
    std::size_t liveCount() const {
        std::size_t n = 0;
        for (auto& s : slots_) n += s.h ? 1 : 0;
        return n;
    }
    // used by the awaitables
    void waitFrame(uint32_t slot) { set(slot, Wait::Frame); }
    void waitSeconds(uint32_t slot, double secs) {
        set(slot, Wait::Seconds);
        slots_[slot].wake = now_ + secs;
    }
    void waitChild(uint32_t slot, RoutineRef child) {
        set(slot, Wait::Child);
        slots_[slot].child = child;
    }

private:
    enum class Wait { None, Frame, Seconds, Child };
    struct Slot {
        Routine::Handle h;
        uint32_t gen = 0;
        RoutineOwner* owner = nullptr;
        Wait wait = Wait::None;
        double wake = 0;
        RoutineRef child;
        uint64_t issuedFrame = 0;
        bool running = false;
        Routine::Handle pendingDestroy;
    };
    void set(uint32_t slot, Wait w) {
        slots_[slot].wait = w;
        slots_[slot].issuedFrame = frame_;
    }
    void resume(RoutineRef r) {
        Slot* s = &slots_[r.index];
        auto h = s->h;
        s->running = true;
        h.resume();
        s = &slots_[r.index];
        s->running = false;
        if (s->pendingDestroy) {
            auto d = std::exchange(s->pendingDestroy, {});
            d.destroy();
            return;
        }
        if (isRunning(r) && h.done()) kill(r);
    }
    std::vector<Slot> slots_;
    double now_ = 0;
    uint64_t frame_ = 0;
};

inline void Routine::promise_type::unhandled_exception() {
    if (scheduler && scheduler->onError) scheduler->onError("A routine ended with an exception");
}

struct WaitSecondsAwaiter {
    double secs;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().scheduler->waitSeconds(h.promise().slot, secs); }
    void await_resume() const noexcept {}
};
struct WaitFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().scheduler->waitFrame(h.promise().slot); }
    void await_resume() const noexcept {}
};
struct WaitRoutineAwaiter {
    RoutineRef ref;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().scheduler->waitChild(h.promise().slot, ref); }
    void await_resume() const noexcept {}
};
inline WaitSecondsAwaiter waitSeconds(float s) { return {s}; }
inline WaitFrameAwaiter waitFrame() { return {}; }
inline WaitRoutineAwaiter operator co_await(RoutineRef r) { return {r}; }

}  // namespace rm
