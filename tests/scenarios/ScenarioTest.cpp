// The scenario suite: every directory under fixtures/scenarios holds one case — a scene, an input
// timeline and `case.json`, which says how to run it and what the run must leave behind in the
// log, the trace and the final dump. Each case drives a whole path through the game through
// `ravenmoor run`, as a player's touches would.
//
// case.json:
//   "about":    what the case shows (shown on failure)
//   "scene":    the scene, relative to the case; "content:scenes/x.json" names a shipped one
//   "input":    the timeline, relative to the case (optional)
//   "seconds" or "frames", "seed", "args" (more options): how to run it
//   "exit":     the expected exit code (default 0); "stderr": texts standard error must hold
//   "twice":    run it again and require the same output and state hash
//   "log":      lines that must appear, in this order (others may come between)
//   "logCount": [{"text": prefix, "count" | "min" | "max": n}] lines that start with the text
//   "trace":    [{"match": {key: value…}, "count" | "min" | "max": n, "from", "until": seconds}]
//               events with those values (at game times from ≤ t < until, when given)
//   "traceOrder": [{key: value…}, …] events that must come in this order
//   "dump":     [{"object": path, "component": type, "field": name,
//                 "equals" | "min" | "max" | "near": value, "within": tolerance}]
//               without "component" the field is the object's own ("position", "active", …);
//               {"object": path, "absent": true} says no object has that path;
//               {"state": section, "field": name, …} checks the dump's state section ("device",
//               "audio", …) instead of an object
//   "gui":      [{"match": {key: value…}, "count" | "min" | "max": n}] items of the last GUI draw list
#include "scenarios/Ravenmoor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    fs::path root = fs::path(RM_FIXTURE_DIR) / "scenarios";
    if (fs::exists(root))
        for (auto& e : fs::directory_iterator(root))
            if (fs::exists(e.path() / "case.json")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string text(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

bool sameValue(const Json::Value& want, const Json::Value& got) {
    if (want.isNumeric() && got.isNumeric()) return std::abs(want.asDouble() - got.asDouble()) < 1e-9;
    if (want.isObject()) {
        if (!got.isObject()) return false;
        for (const auto& k : want.getMemberNames())
            if (!got.isMember(k) || !sameValue(want[k], got[k])) return false;
        return true;
    }
    if (want.isArray()) {
        if (!got.isArray() || got.size() != want.size()) return false;
        for (Json::ArrayIndex i = 0; i < want.size(); ++i)
            if (!sameValue(want[i], got[i])) return false;
        return true;
    }
    return want == got;
}

// Checks n against the "count", "min" and "max" of a check.
void expectCount(const Json::Value& check, std::size_t n, const std::string& what) {
    if (check.isMember("count")) {
        EXPECT_EQ(n, check["count"].asUInt64()) << what;
    }
    if (check.isMember("min")) {
        EXPECT_GE(n, check["min"].asUInt64()) << what;
    }
    if (check.isMember("max")) {
        EXPECT_LE(n, check["max"].asUInt64()) << what;
    }
}

// ---- the dump ----

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream s(path);
    for (std::string p; std::getline(s, p, '/');) parts.push_back(p);
    return parts;
}

const Json::Value* findObject(const Json::Value& list, const std::vector<std::string>& parts, std::size_t i) {
    for (const auto& o : list) {
        if (o["name"].asString() != parts[i]) continue;
        if (i + 1 == parts.size()) return &o;
        if (const Json::Value* found = findObject(o["children"], parts, i + 1)) return found;
    }
    return nullptr;
}

const Json::Value* findObject(const Json::Value& dump, const std::string& path) {
    return findObject(dump["objects"], split(path), 0);
}

const Json::Value* findField(const Json::Value& object, const Json::Value& check) {
    std::string field = check["field"].asString();
    if (!check.isMember("component")) return object.isMember(field) ? &object[field] : nullptr;
    for (const auto& c : object["components"]) {
        if (c["type"].asString() != check["component"].asString()) continue;
        if (c.isMember(field)) return &c[field];
        if (c["state"].isMember(field)) return &c["state"][field];
        return nullptr;
    }
    return nullptr;
}

void checkDump(const Json::Value& dump, const Json::Value& checks) {
    for (const auto& check : checks) {
        std::string where = text(check);
        const Json::Value* got = nullptr;
        if (check.isMember("state")) {
            const Json::Value& section = dump["state"][check["state"].asString()];
            got = section.isMember(check["field"].asString()) ? &section[check["field"].asString()] : nullptr;
        } else {
            const Json::Value* obj = findObject(dump, check["object"].asString());
            if (check["absent"].asBool()) {
                EXPECT_EQ(obj, nullptr) << where << ": the object is still there";
                continue;
            }
            if (!obj) {
                ADD_FAILURE() << where << ": no such object in the dump";
                continue;
            }
            if (!check.isMember("field")) continue;
            got = findField(*obj, check);
        }
        if (!got) {
            ADD_FAILURE() << where << ": no such component or field in the dump";
            continue;
        }
        if (check.isMember("equals")) {
            EXPECT_TRUE(sameValue(check["equals"], *got)) << where << ": found " << text(*got);
        }
        if (check.isMember("min")) {
            EXPECT_GE(got->asDouble(), check["min"].asDouble()) << where;
        }
        if (check.isMember("max")) {
            EXPECT_LE(got->asDouble(), check["max"].asDouble()) << where;
        }
        if (check.isMember("near")) {
            const Json::Value& want = check["near"];
            double within = check.get("within", 0.01).asDouble();
            bool close = want.isArray() ? got->isArray() && got->size() == want.size() : got->isNumeric();
            for (Json::ArrayIndex i = 0; close && want.isArray() && i < want.size(); ++i)
                close = std::abs((*got)[i].asDouble() - want[i].asDouble()) <= within;
            if (close && !want.isArray()) close = std::abs(got->asDouble() - want.asDouble()) <= within;
            EXPECT_TRUE(close) << where << ": found " << text(*got);
        }
    }
}

// ---- the run ----

class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, Runs) {
    fs::path dir = fs::path(RM_FIXTURE_DIR) / "scenarios" / GetParam();
    Json::Value c = scenario::readJson((dir / "case.json").string());
    ASSERT_TRUE(c.isObject());
    SCOPED_TRACE(c["about"].asString());

    std::string scene = c["scene"].asString();
    const std::string shipped = "content:";
    fs::path scenePath = scene.rfind(shipped, 0) == 0 ? fs::path(RM_CONTENT_DIR) / scene.substr(shipped.size()) : dir / scene;
    std::vector<std::string> args{"run", scenePath.string()};
    if (c.isMember("input")) args.insert(args.end(), {"--input", (dir / c["input"].asString()).string()});
    if (c.isMember("seconds")) args.insert(args.end(), {"--seconds", c["seconds"].asString()});
    if (c.isMember("frames")) args.insert(args.end(), {"--frames", c["frames"].asString()});
    args.insert(args.end(), {"--seed", c.get("seed", 1).asString()});
    for (const auto& a : c["args"]) args.push_back(a.asString());

    bool wantTrace = c.isMember("trace") || c.isMember("traceOrder");
    bool wantDump = c.isMember("dump") || c.isMember("gui");
    scenario::Run run = scenario::ravenmoor(args, wantTrace, wantDump);
    ASSERT_EQ(run.exitCode, c.get("exit", 0).asInt()) << run.err;
    for (const auto& s : c["stderr"]) EXPECT_NE(run.err.find(s.asString()), std::string::npos) << s.asString() << "\n" << run.err;

    std::vector<std::string> log = run.logLines();
    std::size_t at = 0;
    for (const auto& want : c["log"]) {
        auto it = std::find(log.begin() + static_cast<std::ptrdiff_t>(at), log.end(), want.asString());
        if (it == log.end()) {
            ADD_FAILURE() << "log line missing (or out of order): \"" << want.asString() << "\"\nlog:\n" << run.out;
            break;
        }
        at = static_cast<std::size_t>(it - log.begin()) + 1;
    }
    for (const auto& check : c["logCount"]) {
        std::string prefix = check["text"].asString();
        auto n = std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        expectCount(check, static_cast<std::size_t>(n), "log lines starting \"" + prefix + "\"");
    }

    for (const auto& check : c["trace"]) {
        double from = check.get("from", -1.0).asDouble(), until = check.get("until", 1e300).asDouble();
        auto n = std::count_if(run.trace.begin(), run.trace.end(), [&](const Json::Value& e) {
            double t = e["time"].asDouble();
            return t >= from && t < until && sameValue(check["match"], e);
        });
        expectCount(check, static_cast<std::size_t>(n), "trace events " + text(check));
    }
    std::size_t next = 0;
    for (const auto& want : c["traceOrder"]) {
        auto it = std::find_if(run.trace.begin() + static_cast<std::ptrdiff_t>(next), run.trace.end(),
                               [&](const Json::Value& e) { return sameValue(want, e); });
        if (it == run.trace.end()) {
            ADD_FAILURE() << "trace event missing (or out of order): " << text(want);
            break;
        }
        next = static_cast<std::size_t>(it - run.trace.begin()) + 1;
    }

    if (wantDump) {
        ASSERT_FALSE(run.dump.isNull()) << "no dump was written";
        checkDump(run.dump, c["dump"]);
        const Json::Value& gui = run.dump["state"]["gui"];
        for (const auto& check : c["gui"]) {
            auto n = std::count_if(gui.begin(), gui.end(), [&](const Json::Value& item) { return sameValue(check["match"], item); });
            expectCount(check, static_cast<std::size_t>(n), "GUI items " + text(check["match"]));
        }
    }

    if (c["twice"].asBool()) {
        scenario::Run again = scenario::ravenmoor(args, wantTrace, wantDump);
        EXPECT_EQ(again.out, run.out) << "a second run printed something else";
        EXPECT_FALSE(run.stateHash().empty()) << run.err;
        EXPECT_EQ(again.stateHash(), run.stateHash());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Scenario, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                             return n;
                         });

}  // namespace
