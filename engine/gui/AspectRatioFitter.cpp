/*
 * Works out a rectangle of a given width-to-height ratio from a component's own rectangle or its
 * parent's. Waking registers the component with RetainedUi, while the arithmetic is static and
 * depends on its arguments alone.
 */
#include "engine/gui/AspectRatioFitter.h"

#include "engine/core/World.h"
#include "engine/gui/RetainedUi.h"

#include <algorithm>
#include <cmath>

namespace rm {

void AspectRatioFitter::awake() { world().system<RetainedUi>().add(*this); }

Rect AspectRatioFitter::fit(Rect own, Rect parent, AspectMode mode, float ratio) {
    // Written as a negated comparison so that NaN is caught as well as zero and below; an infinite
    // ratio would make the computed width infinite.
    if (!(ratio > 0) || !std::isfinite(ratio)) return own;
    auto centred = [](Rect around, float w, float h) {
        return Rect{around.x + (around.width - w) / 2, around.y + (around.height - h) / 2, w, h};
    };
    switch (mode) {
        case AspectMode::None: return own;
        case AspectMode::WidthControlsHeight: return centred(own, own.width, own.width / ratio);
        case AspectMode::HeightControlsWidth: return centred(own, own.height * ratio, own.height);
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            // With a 400 x 300 parent and ratio 2 this is 200: fitting inside gives 400 x 200,
            // covering takes the full height and gives 600 x 300.
            float byWidth = parent.width / ratio;  // height if the width fills the parent
            bool widthFills = mode == AspectMode::FitInParent ? byWidth <= parent.height : byWidth >= parent.height;
            return widthFills ? centred(parent, parent.width, byWidth) : centred(parent, parent.height * ratio, parent.height);
        }
    }
    return own;
}

RM_DESCRIBE(AspectRatioFitter, "AspectRatioFitter") {
    c.about("Keeps a retained-UI rectangle at a width-to-height ratio inside its parent.");
    c.field("aspectMode", &AspectRatioFitter::aspectMode)
        .means("which side follows the other, or fit inside or cover the parent; none leaves the rectangle");
    c.field("aspectRatio", &AspectRatioFitter::aspectRatio).means("width divided by height; 0 or less leaves the rectangle as it is");
}

}  // namespace rm
