#include "WeaponRig.h"

using namespace rm;

namespace weapons_test {

RM_DESCRIBE(HubButton, "WeaponsTestHubButton") {
    c.field("notification", &HubButton::notification);
    c.field("held", &HubButton::held);
}

void HubButton::update() {
    if (held || pressFrames > 0) {
        if (pressFrames > 0) --pressFrames;
        NotificationHub::DefaultCenter(world()).PostNotification(this, notification);
    }
}

WeaponRig::WeaponRig(WorldOptions options) : world(options) {
    playerObj = &world.createObject("Player");
    playerObj->setTag("Player");
    holder = &world.createObject("WeaponHolder", playerObj);
    holder->setLocalPosition({0, 1.6f, 0});
    gunObj = &world.createObject("Rifle", holder);
    gun = gunObj->addComponent<WeaponScriptNEW>();
    auto& buttons = world.createObject("Buttons");
    fire = buttons.addComponent<HubButton>();
    fire->notification = "CheckFireSemi";
    other = world.createObject("OtherButton").addComponent<HubButton>();
}

void WeaponRig::drawAndWait() {
    world.step();  // start entries: the firearm registers with the hub
    gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    world.runSeconds(gun->drawTime + 0.05);
}

void WeaponRig::press(const std::string& notification) {
    other->notification = notification;
    other->pressFrames = 1;
}

}  // namespace weapons_test

namespace weapons_test {
std::vector<int> WeaponRig::shotFrames(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        int frame = static_cast<int>(world.time().frameCount);
        world.step();
        if (gun->m_LastFrameShot == frame) out.push_back(frame);
    }
    return out;
}
}  // namespace weapons_test
