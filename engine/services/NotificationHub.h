#pragma once
// The notification hub: touch buttons post names, observers receive them as named messages of the
// same name on their objects, in the order they registered. An inactive object receives nothing,
// which is how only the weapon in hand reacts.
#include "engine/core/Component.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

struct Notification {
    Ref<Component> sender;
    std::string name;
    ObjectRef data;  // optional payload; empty for every notification the game posts

    Notification(Component* sender, std::string name) : sender(sender), name(std::move(name)) {}
    Notification(Component* sender, std::string name, ObjectRef data)
        : sender(sender), name(std::move(name)), data(std::move(data)) {}
};

class NotificationHub : public Component {
    RM_COMPONENT_CLASS(NotificationHub)

    // The shared hub; creates the object "Default Notification Center" on first use, and again
    // after that object was destroyed.
    static NotificationHub& DefaultCenter(World& world);

    void AddObserver(Component* observer, const std::string& name);
    void RemoveObserver(Component* observer, const std::string& name);
    void RemoveObserver(Component* observer);  // from every name
    void PostNotification(Component* sender, std::string_view name);
    void PostNotification(Component* sender, std::string_view name, ObjectRef data);
    void PostNotification(const Notification& notification);

    std::size_t observerCount(const std::string& name) const;

private:
    std::map<std::string, std::vector<Ref<Component>>, std::less<>> registry_;
    // What one post walks: its record and a copy of the observers. Posts nest (a receiver may post
    // again), so there is one per depth, kept for its storage; the deque grows in place.
    struct Posting {
        Notification record{nullptr, std::string()};
        std::vector<Ref<Component>> observers;
    };
    std::deque<Posting> postings_;
    std::size_t postDepth_ = 0;
    struct PostLevel;
    void deliver(const Notification& n, Posting& level);
};

}  // namespace rm
