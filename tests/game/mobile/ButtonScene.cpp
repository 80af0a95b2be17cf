/*
 * Subscribes the recorder to nine notification names when it starts, and maps each name to the
 * method that appends it to the log. A new notification needs an entry in both lists as well as a
 * method in the header.
 */
#include "tests/game/mobile/ButtonScene.h"

namespace buttontest {

void PostLog::start() {
    auto& hub = rm::NotificationHub::DefaultCenter(world());
    for (const char* n : {"CheckFireSemi", "Aiming", "Reload", "SwitchMode", "SwapNext", "SwapPrevious", "Pickupz", "Pickupzn",
                          "Lights"})
        hub.AddObserver(this, n);
}

RM_DESCRIBE(PostLog, "ButtonTestPostLog") {
    c.method<&PostLog::CheckFireSemi>("CheckFireSemi");
    c.method<&PostLog::Aiming>("Aiming");
    c.method<&PostLog::Reload>("Reload");
    c.method<&PostLog::SwitchMode>("SwitchMode");
    c.method<&PostLog::SwapNext>("SwapNext");
    c.method<&PostLog::SwapPrevious>("SwapPrevious");
    c.method<&PostLog::Pickupz>("Pickupz");
    c.method<&PostLog::Pickupzn>("Pickupzn");
    c.method<&PostLog::Lights>("Lights");
}

}  // namespace buttontest
