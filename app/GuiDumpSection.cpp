// The dump of a run carries the last frame's GUI draw list.
#include "engine/content/SceneDump.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"

namespace {
RM_DUMP_SECTION("gui", [](rm::World& w) -> Json::Value {
    const rm::Gui* gui = w.findSystem<rm::Gui>();
    return gui ? gui->drawListJson() : Json::Value();
});
}  // namespace
