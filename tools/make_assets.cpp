// Makes the game's sound and picture files from the asset manifests that name them.
//
//   ravenmoor-make-assets [--all] [--check] FOLDER...
//
// Every manifest entry under the folders (any *.json with "assets") of type AudioClip or Texture that
// names a file gets one: a sound synthesised for what its name says it is (a shot, a reload, a step,
// an explosion, an engine loop, a voice, a chime), exactly the manifest's length, 22.05 kHz mono
// 16 bit; a picture drawn for what its name says (a crosshair, a scope, a lock, a flag, a button) at
// the manifest's size. Everything is drawn from a random source seeded by the file's path, so making
// a file again gives the same bytes. Files that exist are kept (they may be hand-made) unless --all;
// --check only lists what is missing and exits 1 if anything is.
#include "engine/audio/WavFile.h"
#include "engine/gui/ImageFile.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using rm::Image;
using rm::PcmSound;

namespace {

// Two passes run in main: the first collects one Wanted per target file from the manifests, the
// second makes the files in path order. A lower-case key of asset name and path steers synth and
// draw, which test word lists from top to bottom and take the first match, so the order of those
// tests decides what is made. Sounds pass from synth through toPcm to the WAV writer and draw on
// one Noise per file. Pictures are shaded pixel by pixel on a Canvas, use no random numbers and go
// to the PNG writer.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Hashes the bytes in order, relying on unsigned 64-bit wraparound. The result seeds Noise and
// picks button colours, so changing a constant here changes the files that are made.
std::uint64_t fnv(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

class Noise {
public:
    // The shift-and-xor steps in next() would keep a zero state at zero for ever, so a zero seed
    // is replaced by a fixed non-zero one.
    explicit Noise(std::uint64_t seed) : s_(seed ? seed : 88172645463325252ull) {}
    double next() {  // -1..1
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        // The top 53 bits, divided by 2^52, give 0 up to just under 2, and subtracting 1 moves
        // that to -1 up to just under 1.
        return static_cast<double>(s_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }
    double range(double a, double b) { return a + (b - a) * (next() * 0.5 + 0.5); }

private:
    std::uint64_t s_;
};

// One-pole low-pass, enough to shape noise into thumps, hiss and rumble.
struct LowPass {
    // y is the previous output and carries over between calls, so a filter belongs to one signal
    // and its samples must be fed in order. A higher cutoff brings a closer to 1, which lets more
    // of the input through: 300 Hz gives about 0.08.
    double a, y = 0;
    LowPass(double cutoff) : a(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// Matches a word anywhere in s, also inside a longer word or a folder name: "gun" is found in
// "shotgun". The words must be lower case because main lowers the key.
bool has(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// Returns samples at kRate with no fixed level, since toPcm scales them afterwards. An earlier
// branch wins when several match: "shotgun-reload" gets clicks because "reload" is tested before
// "gun". The number and order of draws from rnd are part of the result, so an extra draw changes
// the samples that follow it.
std::vector<double> synth(const std::string& key, double seconds, bool loop, Noise& rnd) {
    // Half a second gives 11025 samples. The minimum of 1 keeps a tiny length from producing an
    // empty clip.
    std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(seconds * kRate)));
    std::vector<double> out(n, 0.0);
    // Rises in a straight line to 1 over attack seconds, then decays exponentially, down to about
    // 0.37 once a further decay seconds have passed.
    auto env = [&](std::size_t i, double attack, double decay) {
        double t = static_cast<double>(i) / kRate;
        return (t < attack ? t / attack : 1.0) * std::exp(-(t - std::min(t, attack)) / decay);
    };
    if (loop || has(key, {"engine", "rotor", "motor", "skid", "wind", "ambient", "idle", "loop", "burn", "fire-loop"})) {
        // A loop: whole cycles of everything periodic, noise faded over the seam.
        std::size_t fade = std::min<std::size_t>(n / 4, kRate / 20);
        // The clip is made fade samples too long, so that the extra tail can be mixed into the
        // head. A one-second loop gets 1102 extra samples, about 50 ms; a very short one gets a
        // quarter of its length.
        out.assign(n + fade, 0.0);
        bool tonal = has(key, {"engine", "rotor", "motor", "idle"});
        // Shifts 55 Hz to the nearest pitch that fits whole cycles into the clip, at least one.
        // For 0.73 s, 40.15 cycles round to 40, giving about 54.8 Hz; a broken cycle would click
        // at the seam.
        double base = tonal ? std::max(1.0, std::round(55.0 * seconds)) / seconds : 0;
        LowPass lp(has(key, {"skid"}) ? 2200 : has(key, {"wind"}) ? 350 : 900);
        for (std::size_t i = 0; i < n + fade; ++i) {
            double t = static_cast<double>(i) / kRate;
            double v = 0;
            if (tonal) {
                for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * base * h * t) / h;
                v *= 0.35;
                // The slow pulse also gets a whole number of cycles, for the same reason: 0.73 s
                // holds 4.
                if (has(key, {"rotor"})) v *= 0.6 + 0.4 * std::sin(2 * kPi * std::round(6 * seconds) / seconds * t);
            }
            v += lp(rnd.next()) * (tonal ? 0.3 : 1.6);
            out[i] = v;
        }
        // The samples past the end fade into the head, so the last sample runs on into the first.
        for (std::size_t i = 0; i < fade; ++i) {
            double w = static_cast<double>(i) / fade;
            // At i = 0 the weight is 0, so out[0] becomes out[n], the very sample that was
            // generated after out[n - 1]. The two weights add up to 1, so the periodic part, equal
            // at both places, keeps its level through the fade.
            out[i] = out[i] * w + out[n + i] * (1 - w);
        }
        out.resize(n);
        return out;
    }
    if (has(key, {"explo", "blast", "boom", "mine", "detonat"})) {
        LowPass lp(300), lp2(80);
        // With a decay of seconds / 3.5 the blast has faded to about 3% by the end of the clip,
        // whatever its length.
        for (std::size_t i = 0; i < n; ++i) out[i] = (lp(rnd.next()) * 2.2 + lp2(rnd.next()) * 3.0) * env(i, 0.004, seconds / 3.5);
        return out;
    }
    if (has(key, {"dry", "click", "empty", "reload", "draw", "switch", "mode", "pickup", "ammo", "grab", "door", "lift", "holster", "clip"})) {
        // Mechanical: a few sharp clicks spread over the clip.
        int clicks = std::clamp(static_cast<int>(seconds * 3) + 1, 1, 6);
        for (int c = 0; c < clicks; ++c) {
            // Each click starts within the first 30% of its own slot, and the slots cover the
            // first 85% of the clip, which leaves room for the last one to ring out. In a
            // one-second clip the fourth of 4 starts between samples 14056 and 15462.
            std::size_t at = static_cast<std::size_t>((c + 0.15 * (rnd.next() + 1)) / clicks * n * 0.85);
            double pitch = rnd.range(1800, 3600);
            // A click lasts up to 40 ms and is cut off at the end of the clip. It is added to what
            // is there, so clicks that overlap mix.
            for (std::size_t i = 0; i < kRate / 25 && at + i < n; ++i) {
                double t = static_cast<double>(i) / kRate;
                out[at + i] += (std::sin(2 * kPi * pitch * t) * 0.5 + rnd.next() * 0.5) * std::exp(-t / 0.006) * 0.8;
            }
        }
        return out;
    }
    if (has(key, {"fire", "shot", "shoot", "gun", "launch", "pellet", "rifle", "pistol", "sniper"})) {
        LowPass lp(has(key, {"pistol"}) ? 3800 : 2600), thump(120);
        for (std::size_t i = 0; i < n; ++i) {
            // The decay is capped at 0.09 s, so a long clip still holds a short bang followed by
            // near silence.
            double e = env(i, 0.001, std::min(0.09, seconds / 3));
            out[i] = (lp(rnd.next()) * 1.6 + thump(rnd.next()) * 4.0) * e;
        }
        return out;
    }
    if (has(key, {"slash", "swing", "knife", "whoosh", "throw", "melee"})) {
        LowPass lp(1500);
        for (std::size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / n;
            // Half a sine wave over the clip swells from silence to the middle and falls back,
            // with no hard start or end.
            out[i] = lp(rnd.next()) * std::sin(kPi * t) * 1.4;
        }
        return out;
    }
    if (has(key, {"step", "foot", "walk", "fall", "land", "jump", "concrete", "wood", "metal", "dirt", "drop", "impact", "bounce"})) {
        // The first surface found sets the brightness, so a key with both "metal" and "wood" gets
        // 3000 Hz.
        double cut = has(key, {"metal"}) ? 3000 : has(key, {"wood"}) ? 900 : has(key, {"dirt"}) ? 400 : 1500;
        LowPass lp(cut);
        for (std::size_t i = 0; i < n; ++i) out[i] = lp(rnd.next()) * 2.5 * env(i, 0.003, std::min(0.06, seconds / 4));
        return out;
    }
    if (has(key, {"zombie", "beast", "growl", "roar", "pain", "die", "death", "hurt", "scream", "attack", "bite", "voice", "moan"})) {
        // A voice: a buzzing saw with slow vibrato under a vowel-like low-pass.
        double f0 = has(key, {"beast", "roar", "growl"}) ? rnd.range(70, 95) : rnd.range(110, 160);
        LowPass formant(700), rasp(2000);
        double phase = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / kRate;
            // The pitch wavers by 6% and sinks by a quarter over the clip.
            double f = f0 * (1 + 0.06 * std::sin(2 * kPi * 5.5 * t) - 0.25 * t / seconds);
            // Phase is summed sample by sample because the pitch changes; multiplying the current
            // pitch by the time would make the wave jump.
            phase += f / kRate;
            double saw = 2 * (phase - std::floor(phase)) - 1;
            double shape = std::sin(kPi * std::min(1.0, t / seconds));
            out[i] = (formant(saw) * 1.4 + rasp(rnd.next()) * 0.15) * shape;
        }
        return out;
    }
    // Chimes and everything else: a couple of bell-like tones.
    double f = has(key, {"rank", "unlock", "reward", "congrat", "bonus"}) ? 660 : has(key, {"hit", "marker"}) ? 1200 : rnd.range(500, 900);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // A second tone, half as high again as the first, enters after 35% of the clip: 660 Hz is
        // followed by 990 Hz.
        double second = t > seconds * 0.35 ? std::sin(2 * kPi * f * 1.5 * t) * std::exp(-(t - seconds * 0.35) / (seconds / 3)) : 0;
        out[i] = (std::sin(2 * kPi * f * t) * env(i, 0.002, seconds / 3) + second) * 0.5;
    }
    return out;
}

// Scales the loudest sample to 0.8 of full range, 26214, so levels in synth matter only relative
// to each other within a clip. The tiny starting peak avoids a division by zero when the input is
// silent.
PcmSound toPcm(const std::vector<double>& v) {
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::abs(x));
    double gain = 0.8 / peak;
    PcmSound s;
    s.sampleRate = kRate;
    s.channels = 1;
    s.samples.reserve(v.size());
    for (double x : v) s.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(x * gain, -1.0, 1.0) * 32767)));
    return s;
}

// ---- pictures ----

struct Canvas {
    Image img;
    // Starts with every byte at 0, so a pixel that is not painted stays fully transparent.
    Canvas(int w, int h) {
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    }
    // Lays a colour over the pixel. Channels must lie in 0..1, as they are not clamped here; alpha
    // above 1 is cut to 1, and points outside the picture or with no alpha are ignored.
    void blend(int x, int y, double r, double g, double b, double a) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height || a <= 0) return;
        unsigned char* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        a = std::min(1.0, a);
        // Stored colours are not multiplied by alpha, so the mix is divided by the combined alpha
        // oa. White at 0.5 over opaque black gives oa = 1 and 128 in each channel; over an empty
        // pixel the new colour is kept as it is.
        double da = p[3] / 255.0, oa = a + da * (1 - a);
        auto mix = [&](unsigned char& c, double v) { c = static_cast<unsigned char>(std::lround(oa > 0 ? (v * a + c / 255.0 * da * (1 - a)) / oa * 255 : 0)); };
        mix(p[0], r);
        mix(p[1], g);
        mix(p[2], b);
        p[3] = static_cast<unsigned char>(std::lround(oa * 255));
    }
    // Calls `shade(u, v)` at every pixel centre (0..1 across, 0..1 down) and blends what it returns.
    void fill(const std::function<bool(double, double, double&, double&, double&, double&)>& shade) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // These start unset, so a shade that returns true must have written all four;
                // returning false leaves the pixel alone.
                double r, g, b, a;
                if (shade((x + 0.5) / img.width, (y + 0.5) / img.height, r, g, b, a)) blend(x, y, r, g, b, a);
            }
    }
};

// Turns a signed distance, negative inside, into coverage: 1 at half a width inside, 0.5 on the
// edge, 0 at half a width outside.
double smoothEdge(double d, double width) { return std::clamp(0.5 - d / width, 0.0, 1.0); }

Image draw(const std::string& key, int w, int h) {
    Canvas c(w, h);
    // The size of one pixel of the shorter side in 0..1 units, 1/128 for a 256 by 128 picture.
    // Line widths below are multiples of it, so they stay about the same in pixels at any size.
    double px = 1.0 / std::max(1, std::min(w, h));
    if (has(key, {"scope"})) {
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            double d = std::hypot(u - 0.5, v - 0.5);
            r = g = b = 0;
            // Clear inside radius 0.46, then rising to solid black over two pixels, which also
            // covers the corners.
            a = std::clamp((d - 0.46) / (2 * px), 0.0, 1.0);
            bool line = (std::abs(u - 0.5) < px && d < 0.46) || (std::abs(v - 0.5) < px && d < 0.46);
            if (line) a = 1;
            return true;
        });
    } else if (has(key, {"crosshair"})) {
        bool ring = has(key, {"launcher", "circle", "round"});
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            r = g = b = 1;
            if (ring) {
                double d = std::hypot(u - 0.5, v - 0.5);
                a = smoothEdge(std::abs(d - 0.4), 3 * px) + ((std::abs(u - 0.5) < 1.5 * px || std::abs(v - 0.5) < 1.5 * px) && d < 0.3 ? 1 : 0);
            } else {
                a = 0.9;  // a bar: the HUD stretches and places it
            }
            return true;
        });
    } else if (has(key, {"blood"})) {
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            // The factor brings the corners to about 1. The middle stays clear up to 0.45, and the
            // corners reach the limit of 0.85, so the red gathers at the rim.
            double d = std::hypot(u - 0.5, v - 0.5) * 1.41;
            r = 0.55;
            g = 0.02;
            b = 0.02;
            a = std::clamp((d - 0.45) * 1.6, 0.0, 0.85);
            return true;
        });
    } else if (has(key, {"marker", "hit"})) {
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            // These measure how far the point lies from the two diagonals; the smaller one decides
            // the stroke, and the limits on far leave a gap in the middle of the cross.
            double d1 = std::abs((u - 0.5) - (v - 0.5)), d2 = std::abs((u - 0.5) + (v - 0.5));
            double far = std::hypot(u - 0.5, v - 0.5);
            r = g = b = 1;
            a = (far > 0.15 && far < 0.45) ? smoothEdge(std::min(d1, d2), 6 * px) : 0;
            return true;
        });
    } else if (has(key, {"lock"})) {
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            r = g = b = 0.95;
            bool bodyPart = u > 0.22 && u < 0.78 && v > 0.45 && v < 0.88;
            double d = std::hypot(u - 0.5, (v - 0.45) * 1.1);
            // The shackle runs down to 0.47 while the body starts at 0.45, and this overlap avoids
            // a gap between them.
            bool shackle = v < 0.47 && d > 0.16 && d < 0.24;
            bool hole = std::hypot(u - 0.5, v - 0.63) < 0.06;
            a = (bodyPart && !hole) || shackle ? 1 : 0;
            if (hole) r = g = b = 0.2, a = bodyPart ? 1 : 0;
            return true;
        });
    } else if (has(key, {"flag"})) {
        bool russian = has(key, {"ru", "russia"});
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            a = 1;
            if (russian) {
                if (v < 1.0 / 3) r = g = b = 1;
                else if (v < 2.0 / 3) r = 0, g = 0.22, b = 0.65;
                else r = 0.84, g = 0.17, b = 0.12;
            } else {
                r = 0.0, g = 0.14, b = 0.49;
                double du = std::abs(u - 0.5), dv = std::abs(v - 0.5);
                // Later layers overwrite earlier ones: the red cross is narrower than the white
                // one, so a white border remains around it.
                if (du < 0.1 || dv < 0.15) r = g = b = 1;
                if (du < 0.06 || dv < 0.09) r = 0.78, g = 0.06, b = 0.18;
            }
            return true;
        });
    } else {
        // Buttons and anything else: a disc (or a rounded box if not square) in a colour of its own.
        bool pressed = has(key, {"pressed", "on", "active"});
        // The hue comes from the key up to its last slash, that is the asset name and the folder
        // without the file's own name. With no slash the whole key counts.
        double hue = (fnv(key.substr(0, key.find_last_of('/'))) % 360) / 360.0;
        double base[3];
        // Three cosines a third of a turn apart keep each channel between 0.1 and 0.8. Hue 0 gives
        // 0.8, 0.275, 0.275, a red.
        for (int i = 0; i < 3; ++i) base[i] = 0.45 + 0.35 * std::cos(2 * kPi * (hue + i / 3.0));
        // Sides that differ by at most an eighth of the longer one still count as square: 128 by
        // 112 gets a disc.
        bool square = std::abs(w - h) <= std::max(w, h) / 8;
        c.fill([&](double u, double v, double& r, double& g, double& b, double& a) {
            double d = square ? std::hypot(u - 0.5, v - 0.5) - 0.45
                              : std::max(std::abs(u - 0.5) - 0.45, std::abs(v - 0.5) - 0.4);
            // A lighter band just inside the rim, where d lies between -0.065 and -0.015.
            double ring = std::abs(d + 0.04) < 0.025 ? 1.0 : 0.0;
            double k = pressed ? 1.0 : 0.7;
            r = std::min(1.0, base[0] * k + ring * 0.4);
            g = std::min(1.0, base[1] * k + ring * 0.4);
            b = std::min(1.0, base[2] * k + ring * 0.4);
            a = smoothEdge(d, 2 * px) * (pressed ? 0.95 : 0.7);
            return true;
        });
    }
    return c.img;
}

// One file to make. The flag sound tells which fields count: length and loop for a sound, width
// and height for a picture.
struct Wanted {
    fs::path file;
    std::string manifest;
    std::string name;
    bool sound;
    double length;
    bool loop;
    int width, height;
};

// Accepts comments in the JSON. The parser's message is dropped, and the caller passes over a file
// that does not parse.
bool readJson(const fs::path& p, Json::Value& root) {
    std::ifstream in(p);
    Json::CharReaderBuilder b;
    b.settings_["allowComments"] = true;
    std::string errors;
    return Json::parseFromStream(b, in, &root, &errors);
}

}  // namespace

// Returns 64 for an unknown option or no folder, 1 when a check finds something missing or a write
// fails, and 0 otherwise.
int main(int argc, char** argv) {
    bool all = false, check = false;
    std::vector<fs::path> roots;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--all") all = true;
        else if (a == "--check") check = true;
        else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: ravenmoor-make-assets [--all] [--check] FOLDER...\n");
            return 64;
        } else roots.emplace_back(a);
    }
    if (roots.empty()) {
        std::fprintf(stderr, "usage: ravenmoor-make-assets [--all] [--check] FOLDER...\n");
        return 64;
    }
    std::map<fs::path, Wanted> wanted;  // by file: sorted, so the run's order is the same every time
    for (auto& root : roots) {
        std::error_code ec;
        // The error_code forms do not throw: a folder that cannot be opened gives the end iterator
        // and adds no entries.
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec || it->path().extension() != ".json") continue;
            Json::Value doc;
            // The object test must come before the lookup, because jsoncpp does not allow a string
            // key on an array. Scenes and other JSON without an "assets" object are passed over
            // here.
            if (!readJson(it->path(), doc) || !doc.isObject() || !doc["assets"].isObject()) continue;
            const Json::Value& assets = doc["assets"];
            for (const auto& name : assets.getMemberNames()) {
                const Json::Value& e = assets[name];
                if (!e.isObject() || !e["file"].isString()) continue;
                std::string type = e["type"].asString();
                Wanted w{};
                // File names are relative to the manifest's folder. Normalising makes "a/../b.wav"
                // and "b.wav" the same map key. The path begins with the folder as typed, so a
                // relative and an absolute argument lead to different seeds.
                w.file = (it->path().parent_path() / e["file"].asString()).lexically_normal();
                w.manifest = it->path().string();
                w.name = name;
                if (type == "AudioClip" && e["length"].isNumeric()) {
                    w.sound = true;
                    w.length = e["length"].asDouble();
                    w.loop = e["loop"].isBool() && e["loop"].asBool();
                } else if (type == "Texture" && e["width"].isInt() && e["height"].isInt()) {
                    w.width = e["width"].asInt();
                    w.height = e["height"].asInt();
                    // The upper limit keeps one picture's pixel buffer to 256 MiB.
                    if (w.width < 1 || w.height < 1 || w.width > 8192 || w.height > 8192) continue;
                } else {
                    continue;
                }
                // emplace keeps an existing entry, so when two entries name the same file, the one
                // met first sets its length or size.
                wanted.emplace(w.file, w);
            }
        }
    }
    int missing = 0, made = 0, failed = 0;
    for (auto& [file, w] : wanted) {
        std::error_code ec;
        bool exists = fs::exists(file, ec);
        // A check writes nothing, and it takes precedence if --all is given too.
        if (check) {
            if (!exists) {
                std::printf("missing: %s (%s in %s)\n", file.string().c_str(), w.name.c_str(), w.manifest.c_str());
                ++missing;
            }
            continue;
        }
        if (exists && !all) continue;
        std::string key = w.name + " " + file.string();
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        // A fresh generator per file makes its bytes independent of which other files are made in
        // the same run. The generic form uses forward slashes on every platform.
        Noise rnd(fnv(file.generic_string()));
        fs::create_directories(file.parent_path(), ec);
        bool ok;
        if (w.sound) {
            // Written this way round, the test also turns away NaN, along with zero and negative
            // lengths.
            if (!(w.length > 0)) continue;
            ok = rm::writeWavFile(file.string(), toPcm(synth(key, w.length, w.loop, rnd)));
        } else {
            ok = rm::writePngFile(file.string(), draw(key, w.width, w.height));
        }
        if (ok) {
            std::printf("made: %s\n", file.string().c_str());
            ++made;
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            ++failed;
        }
    }
    if (check) return missing ? 1 : 0;
    std::printf("%d files made\n", made);
    return failed ? 1 : 0;
}
