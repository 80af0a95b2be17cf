#pragma once
// Message names are interned once into dense ids; call sites keep the id, so dispatch is a table
// look-up per class rather than a string comparison per component.
#include <cstdint>
#include <string>
#include <string_view>

namespace rm {

class MessageName {
public:
    MessageName() = default;
    MessageName(std::string_view name);  // interns
    MessageName(const char* name) : MessageName(std::string_view(name)) {}
    MessageName(const std::string& name) : MessageName(std::string_view(name)) {}

    std::uint32_t id() const { return id_; }
    const std::string& str() const;
    bool valid() const { return id_ != 0; }
    bool operator==(const MessageName&) const = default;

    static std::uint32_t count();  // ids handed out so far (id 0 is the empty name)
    // Look up without interning: 0 if the name was never interned.
    static std::uint32_t find(std::string_view name);

private:
    std::uint32_t id_ = 0;
};

}  // namespace rm
