/*
 * Simulates the machine the program runs on: screen, cameras, gyroscope, quality level, wall
 * clock, links and scene changes. At the start of a frame the input events are parsed and applied
 * through the same setters that other code can call, and a malformed event is logged and changes
 * nothing. Scene loads and unloads are only queued when asked for; the end of the frame carries
 * them out through the installed handlers. Time scale and quitting are passed on to the world,
 * which holds that state, and a dump section reports the whole as JSON.
 */
#include "engine/device/Device.h"

#include "engine/content/SceneDump.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace rm {

namespace {

bool parseInt(const std::string& s, int& out) {
    // Without this test an empty string would count as 0, since strtol stops at once on the
    // terminating null.
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Text left after the number, as in "12px", refuses it. The bounds keep the cast to int in
    // range and also catch overflow, where strtol returns the largest or smallest long.
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also accepts "inf" and "nan", so these are turned away here.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

bool parseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "1") return out = true, true;
    if (s == "false" || s == "0") return out = false, true;
    return false;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so a char must pass through
    // unsigned char first.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out;
}

Json::Value deviceState(World& world) {
    // findSystem rather than system, so that taking a dump never creates a device as a side
    // effect.
    const Device* d = world.findSystem<Device>();
    if (!d) return Json::Value();
    Json::Value out(Json::objectValue);
    out["screen"].append(d->screenWidth());
    out["screen"].append(d->screenHeight());
    out["orientation"] = rmEnumName(d->orientation());
    out["sleepTimeout"] = d->sleepTimeout();
    // The index is valid because the list of names is never replaced by an empty one and the level
    // is kept inside it.
    out["quality"] = d->qualityNames()[static_cast<std::size_t>(d->qualityLevel())];
    out["timeScale"] = d->timeScale();
    out["gyroscope"] = !d->hasGyroscope() ? "absent" : d->gyro().enabled ? "enabled" : "present";
    out["activeScene"] = d->activeScene();
    // Set to an array first, so that no links gives an empty array rather than null.
    out["links"] = Json::Value(Json::arrayValue);
    for (const auto& l : d->openedLinks()) out["links"].append(l);
    out["sceneRequests"] = Json::Value(Json::arrayValue);
    for (const auto& r : d->sceneRequests())
        out["sceneRequests"].append((r.kind == Device::SceneRequest::Load ? "load " : "unload ") + r.name);
    out["quit"] = d->quitRequested();
    return out;
}

}  // namespace

RM_DUMP_SECTION("device", &deviceState);

Device::Device(World& world) : System(world), qualityNames_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"} {
    // Index 3 is "High" in the list above.
    qualityLevel_ = 3;
    parseLocalDateTime(kDefaultClockStart, clockStart_);
}

Device::~Device() = default;

// ---- screen, cameras, gyroscope ------------------------------------------------------------------

void Device::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log().error("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
                    " refused: width and height must be whole pixels above 0");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
    // The GUI lays out on the same screen.
    world_.system<Gui>().setScreenSize(width, height);
}

void Device::setCameras(std::vector<DeviceCamera> cameras) {
    cameras_ = std::move(cameras);
    // Pictures find their camera by name. One that is playing falls back to the placeholder size
    // when its camera leaves the list, and takes up the camera's format again if a later list has
    // it.
    for (auto& p : pictures_) p->refresh();
}

const DeviceCamera* Device::camera(const std::string& name) const {
    // The first camera of that name wins. The pointer is into cameras_, so it must not be kept
    // across setCameras.
    for (const auto& c : cameras_)
        if (c.name == name) return &c;
    return nullptr;
}

CameraPicture& Device::openCamera(const std::string& name, int requestedWidth, int requestedHeight) {
    // Each call makes a new picture, not yet playing, even for a name opened before. The device
    // owns it through a unique_ptr, so the returned reference survives growth of the vector.
    pictures_.push_back(std::make_unique<CameraPicture>(*this, name, requestedWidth, requestedHeight));
    return *pictures_.back();
}

void Device::setGyroscopePresent(bool present) {
    gyroPresent_ = present;
    // A gyroscope that comes back stays disabled until something enables it again.
    if (!present) gyro_.enabled = false;
}

// ---- quality, time, links ------------------------------------------------------------------------

void Device::setQualityNames(std::vector<std::string> names) {
    if (names.empty()) {
        log().error("Quality levels: the list of names is empty; the levels stay as they were");
        return;
    }
    qualityNames_ = std::move(names);
    // A shorter list pulls the level down to its last entry: level 5 with three names becomes 2.
    // This adds no entry to qualityChanges_.
    qualityLevel_ = std::min(qualityLevel_, static_cast<int>(qualityNames_.size()) - 1);
}

void Device::setQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= static_cast<int>(qualityNames_.size())) {
        log().warning("Quality level " + std::to_string(level) + " does not exist (0 to " +
                      std::to_string(qualityNames_.size() - 1) + "); the level stays " + std::to_string(qualityLevel_));
        return;
    }
    qualityLevel_ = level;
    // Every accepted call is recorded, even when the level is the one already set.
    qualityChanges_.push_back({level, applyExpensiveChanges});
}

float Device::timeScale() const { return world_.time().timeScale; }

void Device::setTimeScale(float scale) {
    // World::setTimeScale only raises negative values to 0 and would let NaN through, so
    // non-finite values have to be stopped here.
    if (!std::isfinite(scale) || scale < 0) {
        log().warning("Time scale " + jsonNumber(scale) + " refused: it must be a number of 0 or more");
        return;
    }
    world_.setTimeScale(scale);
}

// ---- wall clock ----------------------------------------------------------------------------------

namespace {
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the counted year. For 1970-01-01 y becomes 1969.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Division truncates towards zero, so 399 is taken off a
    // negative year to round down and keep yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0; 1 January gives (153 * 10 + 2) / 5 = 306. For
    // months after February the -3 wraps in unsigned arithmetic and still yields m - 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, yoe 369 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
}  // namespace

// Returns false without touching localSeconds on any failure, so a caller keeps its old value. A
// space is accepted in place of the T.
bool Device::parseLocalDateTime(std::string_view text, double& localSeconds) {
    // Exactly "YYYY-MM-DDTHH:MM:SS".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' ||
        text[16] != ':')
        return false;
    // Reads a fixed number of digits and refuses signs and blanks. The size test above keeps every
    // index inside the text.
    auto digits = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, s))
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is tested before it indexes kDays. The table gives February 29 days, so the 29th
    // needs the separate leap test: 1900-02-29 is refused, 2000-02-29 passes.
    if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 || mi > 59 || s > 59)
        return false;
    localSeconds = static_cast<double>(daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400LL +
                                       h * 3600LL + mi * 60LL + s);
    return true;
}

// This is the reading at unscaled time 0; set during a run, the clock shows it plus the unscaled
// time already passed.
void Device::setClockStart(double localSeconds) { clockStart_ = localSeconds; }

double Device::localTimeSeconds() const {
    // Unscaled time keeps the clock running at a time scale of 0, and makes the reading repeatable
    // from run to run when the frames are the same.
    if (!systemClock_) return clockStart_ + world_.time().unscaledTime;
    // The local reading: the zone's offset added to the instant, to the microsecond.
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    double micros = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
    return micros / 1e6 + static_cast<double>(local.tm_gmtoff);
}

bool Device::openURL(const std::string& url) {
    static const char* const kSchemes[] = {"https://", "http://", "market://", "itms-apps://", "mailto:", "fb://"};
    bool schemeOk = std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](const char* s) { return url.rfind(s, 0) == 0; });
    // Refuses spaces and control characters; bytes of 0x80 and above pass, which the unsigned cast
    // ensures where char is signed.
    bool printable = std::all_of(url.begin(), url.end(), [](char ch) { return static_cast<unsigned char>(ch) > 0x20 && ch != 0x7f; });
    if (url.empty() || !schemeOk || !printable) {
        log().warning("Link refused: " + jsonString(url) + " is not a web, store or social app address");
        return false;
    }
    // Accepting a link means recording, logging and tracing it; nothing is launched here.
    links_.push_back(url);
    log().info("Opening link " + url);
    if (world_.tracing()) world_.trace("link", {{"url", jsonString(url)}});
    return true;
}

// ---- scenes --------------------------------------------------------------------------------------

bool Device::hasScene(const std::string& name) const {
    // An empty scene table means no restriction: every name is then accepted.
    return sceneTable_.empty() || std::find(sceneTable_.begin(), sceneTable_.end(), name) != sceneTable_.end();
}

bool Device::requestLoad(const std::string& name) {
    if (name.empty()) {
        log().error("Scene load refused: no scene name was given");
        return false;
    }
    if (!hasScene(name)) {
        log().error("Scene '" + name + "' cannot be loaded: it is not in the scene table (" + joined(sceneTable_) + ")");
        return false;
    }
    // True means queued, not loaded. requests_ keeps the history that the dump shows, while
    // pending_ is emptied by endFrame.
    SceneRequest r{SceneRequest::Load, name, world_.time().frameCount};
    requests_.push_back(r);
    pending_.push_back(r);
    if (world_.tracing()) world_.trace("scene", {{"load", jsonString(name)}});
    return true;
}

bool Device::requestUnload(const std::string& name) {
    // Only the table is checked here. Whether the scene is the active one is decided in endFrame,
    // as that may change before then.
    if (name.empty() || !hasScene(name)) {
        log().error("Scene '" + name + "' cannot be unloaded: it is not in the scene table");
        return false;
    }
    SceneRequest r{SceneRequest::Unload, name, world_.time().frameCount};
    requests_.push_back(r);
    pending_.push_back(r);
    if (world_.tracing()) world_.trace("scene", {{"unload", jsonString(name)}});
    return true;
}

void Device::setSceneHandlers(SceneHandler load, SceneHandler unload) {
    load_ = std::move(load);
    unload_ = std::move(unload);
}

void Device::endFrame() {
    if (pending_.empty()) return;
    // The queue is moved to a local first, so a request made inside a handler waits for the next
    // endFrame and cannot disturb this loop or the lastLoad pointer.
    auto pending = std::move(pending_);
    pending_.clear();
    const SceneRequest* lastLoad = nullptr;
    for (const auto& r : pending) {
        // Unloads run as they are met, but only the last load is kept, and it runs after them.
        // With B active, "load A, unload B, load C" unloads B, then loads C; A is never loaded.
        if (r.kind == SceneRequest::Load) {
            lastLoad = &r;
            continue;
        }
        if (r.name != activeScene_) {
            log().warning("Scene '" + r.name + "' is not loaded; nothing to unload");
        } else if (!unload_) {
            log().warning("Scene '" + r.name + "' cannot be unloaded: no scene handler is installed");
        } else if (unload_(r.name)) {
            activeScene_.clear();
        }
    }
    if (!lastLoad) return;
    if (!load_) {
        log().warning("Scene '" + lastLoad->name + "' cannot be loaded: no scene handler is installed");
        return;
    }
    std::string name = lastLoad->name;
    // If the handler reports failure, activeScene_ stays as the unloads left it.
    if (load_(name)) activeScene_ = name;
}

// ---- the run -------------------------------------------------------------------------------------

void Device::quit() {
    // Traced once, however often quit is called, because the world's flag is still clear only the
    // first time.
    if (world_.tracing() && !world_.quitRequested()) world_.trace("quit", {});
    world_.requestQuit();
}

bool Device::quitRequested() const { return world_.quitRequested(); }

void Device::notifyQuit() {
    static const MessageName kQuit("OnApplicationQuit");
    // Handles are copied because a receiver may destroy or create objects during the broadcast; a
    // root destroyed meanwhile yields null and is skipped.
    std::vector<ObjectRef> roots(world_.roots().begin(), world_.roots().end());
    for (auto& r : roots)
        if (SceneObject* o = r.get(); o && o->activeInHierarchy())
            world_.broadcastMessage(*o, kQuit, {}, SendOptions::DontRequireReceiver);
}

// ---- timeline events -----------------------------------------------------------------------------

void Device::beginFrame() {
    for (const ExternalEvent& e : world_.input().events()) applyEvent(e);
}

void Device::eventError(const ExternalEvent& e, const std::string& expected) {
    log().error("Input event '" + e.kind + "' at frame " + std::to_string(world_.time().frameCount) + ": expected " +
                expected + ", got [" + joined(e.args) + "]; the event is ignored");
}

// Each branch checks its arguments in full before changing state. A kind not named here is passed
// over without an error.
void Device::applyEvent(const ExternalEvent& e) {
    const auto& a = e.args;
    if (e.kind == "screen") {
        int w, h;
        if (a.size() != 2 || !parseInt(a[0], w) || !parseInt(a[1], h) || w <= 0 || h <= 0)
            return eventError(e, "a width and a height in whole pixels above 0");
        setScreenSize(w, h);
    } else if (e.kind == "orientation") {
        const EnumInfo& names = EnumTraits<DeviceOrientation>::info();
        int found = -1;
        // The argument count is part of the loop condition, so a wrong count leaves found at -1
        // and ends in the same error as an unknown name. Case is ignored.
        for (std::size_t i = 0; a.size() == 1 && i < names.values.size(); ++i)
            if (lower(names.values[i]) == lower(a[0])) found = static_cast<int>(i);
        if (found < 0) return eventError(e, "one orientation of " + joined(names.values));
        orientation_ = static_cast<DeviceOrientation>(found);
    } else if (e.kind == "gyro") {
        float v[4];
        bool numbers = (a.size() == 3 || a.size() == 4);
        // Stops at the first bad number; the count test before it keeps the index within v.
        for (std::size_t i = 0; numbers && i < a.size(); ++i) numbers = parseFloat(a[i], v[i]);
        if (!numbers) return eventError(e, "an attitude as a quaternion x y z w or as Euler degrees x y z");
        if (a.size() == 3) {
            gyro_.sensor_ = math::euler(v[0], v[1], v[2]);
        } else {
            // The constructor takes w first, while the event gives it last.
            Quat q(v[3], v[0], v[1], v[2]);
            float len = glm::length(q);
            // Written as a negated comparison so that a NaN length is refused too. Dividing by the
            // length makes a unit quaternion: "0 0 0 2" becomes the identity.
            if (!(len > 1e-6f)) return eventError(e, "a quaternion of non-zero length");
            gyro_.sensor_ = q / len;
        }
    } else if (e.kind == "gyroscope") {
        if (a.size() != 1 || (a[0] != "present" && a[0] != "absent")) return eventError(e, "\"present\" or \"absent\"");
        setGyroscopePresent(a[0] == "present");
    } else if (e.kind == "cameras") {
        std::vector<DeviceCamera> list;
        for (const auto& s : a) {
            auto colon = s.find(':');
            std::string facing = colon == std::string::npos ? "" : s.substr(0, colon);
            // A missing colon leaves facing empty and fails first, so colon + 1 is never computed
            // from npos. "front:" fails for its empty name. Only the first colon splits, so a name
            // may contain others.
            if ((facing != "rear" && facing != "front") || colon + 1 >= s.size())
                return eventError(e, "cameras as \"rear:NAME\" or \"front:NAME\"");
            DeviceCamera c;
            c.name = s.substr(colon + 1);
            c.frontFacing = facing == "front";
            // A camera listed again keeps the picture format it was given.
            if (const DeviceCamera* old = camera(c.name)) {
                c.pictureWidth = old->pictureWidth;
                c.pictureHeight = old->pictureHeight;
                c.rotationAngle = old->rotationAngle;
                c.verticallyMirrored = old->verticallyMirrored;
            }
            list.push_back(c);
        }
        // Reached only when every entry parsed, so one bad entry leaves the old list whole. An
        // event without arguments empties the list.
        setCameras(std::move(list));
    } else if (e.kind == "camera-picture") {
        int w, h;
        float rot;
        bool mirrored;
        if (a.size() != 5 || !parseInt(a[1], w) || !parseInt(a[2], h) || w <= 0 || h <= 0 || !parseFloat(a[3], rot) ||
            !parseBool(a[4], mirrored))
            return eventError(e, "a camera name, width and height in pixels, rotation in degrees and mirrored (true or false)");
        auto it = std::find_if(cameras_.begin(), cameras_.end(), [&](const DeviceCamera& c) { return c.name == a[0]; });
        if (it == cameras_.end()) return eventError(e, "the name of a listed camera");
        it->pictureWidth = w;
        it->pictureHeight = h;
        it->rotationAngle = rot;
        it->verticallyMirrored = mirrored;
        // Playing pictures copy their size from the camera, so they must read it again; rotation
        // and mirroring are looked up on demand.
        for (auto& p : pictures_) p->refresh();
    }
}

}  // namespace rm
