/*
 * Turns a text of timed events into TimelineEvents and plays them into an Input. parse splits each
 * line with LineParser, checks it and adds one event, then sorts indices of the events into two
 * lists, one by frame and one by time. feed moves a cursor along each list, gathers what has come
 * due and calls apply, which either drives a control directly or posts an ExternalEvent. The
 * cursors only move forward, so one timeline plays once, and feed needs a frame and time that do
 * not go back. One bad line makes parse return null, but only after the remaining lines have been
 * checked too.
 */
#include "engine/content/InputTimeline.h"

#include "engine/content/JsonSource.h"
#include "engine/content/LineParser.h"
#include "engine/core/ClassInfo.h"
#include "engine/device/Device.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace rm {

namespace {

// Used only when no branch in parse matched the event word, to suggest the nearest name. A new
// event needs both a branch and an entry here: a name listed without a branch would pass oneOf and
// be stored as an External event with an empty kind.
const std::vector<std::string> kEvents = {"touch", "axis", "button", "key", "mouse", "scroll", "screen", "orientation",
                                          "gyro", "gyroscope", "cameras", "camera-picture", "dialog", "ad"};

// "landscape-left", "LandscapeLeft" and "landscape_left" all name DeviceOrientation::LandscapeLeft.
std::string squash(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Nine significant digits are enough for a float to read back unchanged, so the gyro values
// survive the trip through text.
std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

}  // namespace

void TimelineEvent::apply(Input& in) const {
    switch (kind) {
        case Kind::TouchDown: in.touchDown(id, position); break;
        case Kind::TouchMove: in.touchMove(id, position); break;
        case Kind::TouchUp:
        case Kind::TouchCancel:
            // A cancel without a position ends where the finger is now, looked up in touches(); if
            // the finger is not there, the position stays at its default 0,0. An up without a
            // position is left to the touchUp that takes just the id.
            if (hasPosition || kind == Kind::TouchCancel) {
                Vec2 p = position;
                if (!hasPosition)
                    for (auto& t : in.touches())
                        if (t.fingerId == id) p = t.position;
                in.touchUp(id, p, kind == Kind::TouchCancel);
            } else {
                in.touchUp(id);
            }
            break;
        case Kind::Axis: in.setAxis(name, value); break;
        case Kind::ButtonDown: in.buttonDown(name); break;
        case Kind::ButtonUp: in.buttonUp(name); break;
        case Kind::KeyDown: in.keyDown(name); break;
        case Kind::KeyUp: in.keyUp(name); break;
        case Kind::MouseDown: in.mouseButtonDown(id); break;
        case Kind::MouseUp: in.mouseButtonUp(id); break;
        case Kind::MouseMove: in.mouseMove(position); break;
        case Kind::MouseMotion: in.mouseMotion(position.x, position.y); break;
        case Kind::Scroll: in.scroll(value); break;
        case Kind::External: in.post(external); break;
    }
}

std::shared_ptr<InputTimeline> InputTimeline::parse(const std::string& text, const std::string& fileName, Diagnostics& out) {
    auto tl = std::make_shared<InputTimeline>();
    // The Diagnostics may already hold entries from elsewhere, so failure is judged by whether the
    // count grew.
    std::size_t before = out.size();
    std::size_t start = 0;
    int lineNo = 0;
    // The text after the last newline counts as a line, even when empty, and is then skipped for
    // having no tokens; start becomes size + 1 there, which ends the loop.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        LineParser p(fileName, lineNo, out);
        std::vector<LineToken> tok;
        if (!p.split(line, tok) || tok.empty()) continue;

        TimelineEvent e;
        e.line = lineNo;
        // When: 1.5s or 90f.
        const LineToken& when = tok[0];
        char unit = when.text.empty() ? 0 : when.text.back();
        // "1.5s" gives unit 's' and amount "1.5"; the amount keeps the token's column, so an error
        // points at its start.
        LineToken amount{when.text.substr(0, when.text.empty() ? 0 : when.text.size() - 1), when.column};
        if (unit == 's') {
            double t;
            if (!p.number(amount, t, "a time like 1.5s or a frame like 90f")) continue;
            if (t < 0) {
                p.error(when.column, "the time is before the start of the run");
                continue;
            }
            e.time = t;
        } else if (unit == 'f') {
            long f = 0;
            if (!p.integer(amount, 0, 1L << 40, f, "a time like 1.5s or a frame like 90f")) continue;
            e.byFrame = true;
            e.frame = static_cast<std::uint64_t>(f);
        } else {
            p.error(when.column, "expected a time like 1.5s or a frame like 90f, got \"" + when.text + "\"");
            continue;
        }
        if (tok.size() < 2) {
            // Something missing is reported one column past the end of the line: for "0.5s" that
            // is column 5.
            p.error(static_cast<int>(line.size()) + 1, "expected an event after the time");
            continue;
        }
        const LineToken& what = tok[1];
        const std::string& ev = what.text;
        std::size_t argc = tok.size() - 2;
        // arg does not check its index: a branch must have tested argc, mostly through args,
        // before it reads one.
        auto arg = [&](std::size_t i) -> const LineToken& { return tok[i + 2]; };
        auto args = [&](std::size_t lo, std::size_t hi, const char* usage) {
            if (argc >= lo && argc <= hi) return true;
            // With hi = 2 and three arguments, arg(2) is the first one too many, and the error
            // points there.
            int col = argc > hi ? arg(hi).column : static_cast<int>(line.size()) + 1;
            return p.error(col, std::string("expected: ") + usage);
        };
        auto oneOf = [&](const LineToken& t, const std::vector<std::string>& names, const char* what) {
            if (std::find(names.begin(), names.end(), t.text) != names.end()) return true;
            std::string near = nearestName(t.text, names);
            return p.error(t.column, std::string("unknown ") + what + " \"" + t.text + "\"" +
                                         (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
        };
        // Decides at the end of the loop whether the event is kept. Branches use continue where
        // later code would read arguments that failed their check.
        bool ok = true;
        using K = TimelineEvent::Kind;
        if (ev == "touch") {
            // touch down|move|up|cancel FINGER [X Y]
            if (!(ok = args(2, 4, "touch down|move|up|cancel FINGER X Y"))) continue;
            const std::string& phase = arg(0).text;
            if (!(ok = oneOf(arg(0), {"down", "move", "up", "cancel"}, "touch phase"))) continue;
            e.kind = phase == "down" ? K::TouchDown : phase == "move" ? K::TouchMove : phase == "up" ? K::TouchUp : K::TouchCancel;
            long finger = 0;
            ok = p.integer(arg(1), 0, 1000000, finger, "a finger id, a whole number 0 or more");
            e.id = static_cast<int>(finger);
            // An up or cancel may leave out the position, and hasPosition tells apply so. One
            // coordinate alone is refused for every phase.
            bool needsPos = e.kind == K::TouchDown || e.kind == K::TouchMove;
            if (ok && argc == 3) ok = p.error(arg(2).column, "expected both X and Y");
            else if (ok && argc == 2 && needsPos) ok = p.error(static_cast<int>(line.size()) + 1, "expected X and Y pixels after the finger");
            if (ok && argc == 4) {
                double x = 0, y = 0;
                ok = p.number(arg(2), x, "an x pixel position") && p.number(arg(3), y, "a y pixel position");
                e.position = Vec2(static_cast<float>(x), static_cast<float>(y));
                e.hasPosition = true;
            }
        } else if (ev == "axis") {
            if (!(ok = args(2, 2, "axis NAME VALUE"))) continue;
            e.kind = K::Axis;
            e.name = arg(0).text;
            double v = 0;
            // The mouse axes are motion: any amount; the others are sticks from -1 to 1.
            const bool mouse = e.name == "Mouse X" || e.name == "Mouse Y" || e.name == "Mouse ScrollWheel";
            ok = p.number(arg(1), v, mouse ? "a mouse axis value" : "an axis value from -1 to 1");
            if (ok && !mouse && (v < -1 || v > 1))
                ok = p.error(arg(1).column, "an axis value is from -1 to 1, got " + arg(1).text);
            // 1e300 is a finite double and passes number, but does not fit in a float.
            if (ok && mouse && !std::isfinite(static_cast<float>(v)))
                ok = p.error(arg(1).column, "a mouse axis value is too large, got " + arg(1).text);
            e.value = static_cast<float>(v);
        } else if (ev == "button" || ev == "key") {
            bool key = ev == "key";
            if (!(ok = args(2, 2, key ? "key down|up NAME" : "button down|up NAME"))) continue;
            if (!(ok = oneOf(arg(0), {"down", "up"}, key ? "key action" : "button action"))) continue;
            bool down = arg(0).text == "down";
            e.name = arg(1).text;
            e.kind = key ? (down ? K::KeyDown : K::KeyUp) : (down ? K::ButtonDown : K::ButtonUp);
            // Button names are taken as they are; key names must be known. The list for the
            // suggestion is built only after the lookup fails, by stepping through the key codes
            // from A to RightArrow.
            if (key && keyCodeFromName(e.name) == KeyCode::None) {
                std::vector<std::string> names;
                for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::RightArrow); ++k)
                    names.push_back(keyName(static_cast<KeyCode>(k)));
                ok = oneOf(arg(1), names, "key");
            }
        } else if (ev == "mouse") {
            // The count is checked twice: 2 to 3 before the action is known, so that arg(0) can be
            // read, then the exact number for that action.
            if (!(ok = args(2, 3, "mouse down|up BUTTON, mouse move X Y or mouse motion DX DY"))) continue;
            const std::string& a = arg(0).text;
            if (!(ok = oneOf(arg(0), {"down", "up", "move", "motion"}, "mouse action"))) continue;
            if (a == "down" || a == "up") {
                if (!(ok = args(2, 2, "mouse down|up BUTTON"))) continue;
                long b = 0;
                ok = p.integer(arg(1), 0, 7, b, "a mouse button 0..7");
                e.id = static_cast<int>(b);
                e.kind = a == "down" ? K::MouseDown : K::MouseUp;
            } else {
                if (!(ok = args(3, 3, a == "move" ? "mouse move X Y" : "mouse motion DX DY"))) continue;
                double x = 0, y = 0;
                ok = p.number(arg(1), x, "a number") && p.number(arg(2), y, "a number");
                e.position = Vec2(static_cast<float>(x), static_cast<float>(y));
                e.kind = a == "move" ? K::MouseMove : K::MouseMotion;
            }
        } else if (ev == "scroll") {
            if (!(ok = args(1, 1, "scroll AMOUNT"))) continue;
            double v = 0;
            ok = p.number(arg(0), v, "a scroll amount");
            e.kind = K::Scroll;
            e.value = static_cast<float>(v);
        } else if (ev == "screen") {
            if (!(ok = args(2, 2, "screen WIDTH HEIGHT"))) continue;
            long w = 0, h = 0;
            ok = p.integer(arg(0), 1, 100000, w, "a width in pixels") && p.integer(arg(1), 1, 100000, h, "a height in pixels");
            // The numbers are written anew from their parsed values, so 1e3 is posted as "1000".
            e.external = {"screen", {std::to_string(w), std::to_string(h)}};
        } else if (ev == "orientation") {
            if (!(ok = args(1, 1, "orientation NAME"))) continue;
            // Both sides are squashed for the comparison, but the name posted is the one from this
            // list, so readers of the event see a single spelling. An exact match would also match
            // squashed, so the oneOf below can only fail and report.
            const auto& names = EnumTraits<DeviceOrientation>::info().values;
            std::string found;
            for (auto& n : names)
                if (squash(n) == squash(arg(0).text)) found = n;
            if (found.empty()) ok = oneOf(arg(0), names, "orientation");
            e.external = {"orientation", {found}};
        } else if (ev == "gyroscope") {
            if (!(ok = args(1, 1, "gyroscope present|absent"))) continue;
            ok = oneOf(arg(0), {"present", "absent"}, "gyroscope state");
            e.external = {"gyroscope", {arg(0).text}};
        } else if (ev == "cameras") {
            // cameras "rear:Back Camera" "front:Selfie" ... (none: the device has no camera)
            e.external.kind = "cameras";
            for (std::size_t i = 0; ok && i < argc; ++i) {
                const std::string& c = arg(i).text;
                auto colon = c.find(':');
                std::string facing = colon == std::string::npos ? "" : c.substr(0, colon);
                // Without a colon, facing is empty and the first test decides, so colon + 1 is not
                // evaluated for npos. "rear:" has its colon at 4 and size 5, so an empty name is
                // refused; further colons belong to the name.
                if ((facing != "rear" && facing != "front") || colon + 1 >= c.size())
                    ok = p.error(arg(i).column, "expected a camera as rear:NAME or front:NAME, got \"" + c + "\"");
                e.external.args.push_back(c);
            }
        } else if (ev == "camera-picture") {
            if (!(ok = args(5, 5, "camera-picture CAMERA WIDTH HEIGHT ROTATION MIRRORED"))) continue;
            long w = 0, h = 0;
            double rot = 0;
            ok = p.integer(arg(1), 1, 100000, w, "a width in pixels") && p.integer(arg(2), 1, 100000, h, "a height in pixels") &&
                 p.number(arg(3), rot, "a rotation in degrees") && oneOf(arg(4), {"true", "false"}, "mirrored value");
            e.external = {"camera-picture", {arg(0).text, std::to_string(w), std::to_string(h), num(rot), arg(4).text}};
        } else if (ev == "gyro") {
            // gyro X Y Z W (an attitude quaternion) or gyro euler X Y Z (degrees)
            bool euler = argc >= 1 && arg(0).text == "euler";
            // Both forms have four arguments, as the word euler takes one place; the angles
            // therefore start at index 1 and v[0] stays 0.
            if (!(ok = args(4, 4, "gyro X Y Z W or gyro euler X Y Z"))) continue;
            double v[4] = {0, 0, 0, 0};
            for (std::size_t i = euler ? 1 : 0; ok && i < 4; ++i) ok = p.number(arg(i), v[i], "a number");
            if (!ok) continue;
            // The line gives X Y Z W while the Quat constructor takes w first, so v[3] leads; "0 0
            // 0 1" is the identity.
            Quat q = euler ? math::euler(Vec3(static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])))
                           : Quat(static_cast<float>(v[3]), static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
            // Values rounded by hand pass: 0 0 0.707 0.707 has length 0.9998. 0 0 0.7 0.7 has
            // length 0.98995, just outside the 0.01 allowed. All zeros is refused too, which keeps
            // normalize from dividing by zero.
            if (!euler && std::fabs(glm::length(q) - 1.0f) > 0.01f) {
                ok = p.error(arg(0).column, "the attitude X Y Z W must be a unit quaternion");
                continue;
            }
            q = glm::normalize(q);
            e.external = {"gyro", {num(q.x), num(q.y), num(q.z), num(q.w)}};
        } else if (ev == "dialog") {
            if (!(ok = args(1, 1, "dialog \"BUTTON CAPTION\""))) continue;
            e.external = {"dialog", {arg(0).text}};
        } else if (ev == "ad") {
            if (!(ok = args(2, 2, "ad interstitial loaded, ad rewarded loaded, ad rewarded completed or ad network self-running")))
                continue;
            if (!(ok = oneOf(arg(0), {"interstitial", "rewarded", "network"}, "ad kind"))) continue;
            ok = oneOf(arg(1), arg(0).text == "interstitial" ? std::vector<std::string>{"loaded"}
                               : arg(0).text == "network"    ? std::vector<std::string>{"self-running"}
                                                             : std::vector<std::string>{"loaded", "completed"},
                       "ad event");
            e.external = {"ad", {arg(0).text, arg(1).text}};
        } else {
            ok = oneOf(what, kEvents, "event");
        }
        if (ok) tl->events_.push_back(std::move(e));
    }
    if (out.size() != before) return nullptr;
    // Indices are added in file order, so the stable sorts below keep that order among events of
    // the same frame or time. Only indices move; events_ must stay in file order because feed
    // depends on it.
    for (std::size_t i = 0; i < tl->events_.size(); ++i) (tl->events_[i].byFrame ? tl->byFrame_ : tl->byTime_).push_back(i);
    auto& ev = tl->events_;
    std::stable_sort(tl->byFrame_.begin(), tl->byFrame_.end(), [&](auto a, auto b) { return ev[a].frame < ev[b].frame; });
    std::stable_sort(tl->byTime_.begin(), tl->byTime_.end(), [&](auto a, auto b) { return ev[a].time < ev[b].time; });
    return tl;
}

// The flag is set to true when reading fails and otherwise left alone, so the caller must
// initialise it. A readable file with bad lines also returns null, without touching the flag.
std::shared_ptr<InputTimeline> InputTimeline::load(const std::string& path, Diagnostics& out, bool* unreadable) {
    std::string text;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !readFile(path, text)) {
        if (unreadable) *unreadable = true;
        out.error(path, 0, 0, "cannot read the file");
        return nullptr;
    }
    return parse(text, path, out);
}

// Each list is sorted, so a loop can stop at its first event not yet due. Events whose moment was
// jumped over still run: with events at 10f and 12f and a first call for frame 15, both run in
// that call.
void InputTimeline::feed(Input& input, std::uint64_t frame, double time) {
    // Game time is compared with a little slack: 0.1s is the frame that starts at 0.1 whatever
    // rounding the sum of frame times carries.
    std::vector<std::size_t> due;
    while (nextFrame_ < byFrame_.size() && events_[byFrame_[nextFrame_]].frame <= frame) due.push_back(byFrame_[nextFrame_++]);
    while (nextTime_ < byTime_.size() && events_[byTime_[nextTime_]].time <= time + 1e-6) due.push_back(byTime_[nextTime_++]);
    std::sort(due.begin(), due.end());
    for (std::size_t i : due) events_[i].apply(input);
    done_ += due.size();
}

}  // namespace rm
