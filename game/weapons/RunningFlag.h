#pragma once
// A work-in-progress flag (`reloading`, `playing`, `throwingGrenade`, ...) held up by the timed
// routine that raised it. The routine lowers it where its steps say; if the routine is ended in a
// wait instead — the weapon manager puts a weapon away by deactivating it, which ends its routines
// without resuming them — the flag comes down with the routine's frame, so the weapon is not left
// refusing that work for good after its next draw.
//
//     RunningFlag busy(playing);    // playing = true
//     co_await waitSeconds(0.2f);
//     busy.lower();                 // playing = false (also if the routine never gets here)
struct RunningFlag {
    explicit RunningFlag(bool& flag) : flag_(&flag) { flag = true; }
    ~RunningFlag() { lower(); }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

    void lower() {
        if (flag_) *flag_ = false;
        flag_ = nullptr;
    }

private:
    bool* flag_;
};

#include <utility>

// Work that must happen however a timed routine ends — at its last step, or when a put-away ends
// it in a wait — such as showing again a model the routine hid.
//
//     AtRoutineEnd showAgain([this] { showRocket(true); });
template <class F>
struct AtRoutineEnd {
    explicit AtRoutineEnd(F f) : f_(std::move(f)) {}
    ~AtRoutineEnd() { f_(); }
    AtRoutineEnd(const AtRoutineEnd&) = delete;
    AtRoutineEnd& operator=(const AtRoutineEnd&) = delete;

private:
    F f_;
};
