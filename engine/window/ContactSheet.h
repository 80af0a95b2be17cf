#pragma once
// One picture of many: the frames of a run side by side, shrunk, each with its game time written
// under it, so a person sees at a glance what happened.
#include "engine/gui/ImageFile.h"

#include <string>
#include <vector>

namespace rm {

struct SheetFrame {
    Image image;
    std::string caption;
};

// `columns` frames a row, each shrunk by `shrink` (a whole factor, averaging the pixels).
Image makeContactSheet(const std::vector<SheetFrame>& frames, int columns, int shrink);

}  // namespace rm
