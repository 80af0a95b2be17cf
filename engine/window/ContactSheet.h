#pragma once
// One picture of many: the frames of a run side by side, shrunk, each with its game time written
// under it, so a person sees at a glance what happened.
#include <string>
#include <vector>

namespace rm {

struct SheetFrame {
    std::vector<unsigned char> rgb;  // rows top first
    int width = 0, height = 0;
    std::string caption;
};

struct ContactSheet {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
};

// `columns` frames a row, each shrunk by `shrink` (a whole factor, averaging the pixels).
ContactSheet makeContactSheet(const std::vector<SheetFrame>& frames, int columns, int shrink);

}  // namespace rm
