// Any bytes as an input timeline: errors with their lines, or events that feed input frame by frame.
#include "engine/content/InputTimeline.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    rm::Diagnostics d;
    auto tl = rm::InputTimeline::parse(text, "fuzz.txt", d);
    if (!tl) {
        if (d.empty()) std::abort();
        return 0;
    }
    rm::Input input;
    input.setSource(tl);
    for (std::uint64_t f = 0; f < 64; ++f) input.beginFrame(f, static_cast<double>(f) / 10.0);
    return 0;
}
