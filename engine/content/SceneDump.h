#pragma once
// The state dump: every scene object with every registered field of every component, written in
// the shape of a scene file so it reads back (state fields under each component's "state"), plus
// sections other subsystems add under "state" (the GUI's last draw list, ...). The state hash of a
// run is a hash of the same text.
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>

namespace rm {

class World;

struct DumpOptions {
    bool includes = true;    // list the template files and manifests the world has loaded
    std::string relativeTo;  // write those paths relative to this directory (empty: absolute)
};

std::string dumpWorld(World& world, const DumpOptions& options = {});
// Writes the dump to `path`, its includes relative to the file's directory, through a temporary file
// renamed into place (see OutputFile.h). False if it cannot be written.
bool writeDump(World& world, const std::string& path);

// 64-bit FNV-1a of the dump without includes: the same scene, seed and input give the same hash.
std::uint64_t stateHash(World& world);
std::string hashText(std::uint64_t hash);  // 16 hex digits

// A subsystem adds its own part of the final state under "state": {name: ...}. A null value adds
// nothing. Register once, from the subsystem's source file:
//   RM_DUMP_SECTION("gui", [](rm::World& w) { return drawListAsJson(w); });
using DumpSection = std::function<Json::Value(World&)>;
void addDumpSection(const std::string& name, DumpSection section);

struct DumpSectionRegistrar {
    DumpSectionRegistrar(const char* name, DumpSection s) { addDumpSection(name, std::move(s)); }
};

}  // namespace rm

#define RM_DUMP_SECTION_CONCAT2(a, b) a##b
#define RM_DUMP_SECTION_CONCAT(a, b) RM_DUMP_SECTION_CONCAT2(a, b)
#define RM_DUMP_SECTION(name, fn) \
    [[maybe_unused]] static const ::rm::DumpSectionRegistrar RM_DUMP_SECTION_CONCAT(rmDumpSection_, __LINE__)(name, fn)
