/*
 * Holds the buttons, grids and fitters that register through add, turns pointer presses into
 * clicks in afterUpdate, and writes rectangles in layOut. The lists hold Ref handles that read as
 * null once their component is destroyed, so the loops test each one before use and endFrame drops
 * the dead ones. Registration order matters: it decides which button is on top and which grid is
 * placed first.
 */
#include "engine/gui/RetainedUi.h"

#include "engine/core/World.h"
#include "engine/gui/AspectRatioFitter.h"
#include "engine/gui/GridLayout.h"
#include "engine/gui/Gui.h"
#include "engine/gui/UIButton.h"
#include "engine/gui/UIRect.h"

#include <algorithm>

namespace rm {

RetainedUi::RetainedUi(World& world) : System(world) {
    world.system<Gui>();  // the pointer lives there and must be sampled from the first frame
}

void RetainedUi::add(UIButton& b) { buttons_.emplace_back(&b); }
void RetainedUi::add(GridLayout& g) { grids_.emplace_back(&g); }
void RetainedUi::add(AspectRatioFitter& f) { fitters_.emplace_back(&f); }

UIButton* RetainedUi::buttonAt(Vec2 p) const {
    // With A added before B, a point on both gives B; if B is not interactable it is passed over
    // and A is returned.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        UIButton* b = it->get();
        if (b && b->isActiveAndEnabled() && b->interactable && b->contains(p)) return b;
    }
    return nullptr;
}

void RetainedUi::afterUpdate() {
    Gui& gui = world_.system<Gui>();
    Pointer& p = gui.pointer();
    // take is tried only once a button is found, so a press on empty space is left for others.
    // Handling the press before the release lets both arrive in one frame and still click.
    if (p.pressedNow() && !gui.controlAt(p.pressPosition()))
        if (UIButton* b = buttonAt(p.pressPosition()); b && p.take(PointerOwner::RetainedUi)) {
            pressed_ = Ref<UIButton>(b);
            pressId_ = p.pressId();
        }
    if (p.releasedNow() && pressed_ && pressId_ == p.pressId()) {
        UIButton* b = pressed_.get();
        // Cleared before the click and also on a canceled or outside release, so one press clicks
        // at most once.
        pressed_ = nullptr;
        if (!p.canceled() && b->isActiveAndEnabled() && b->interactable && b->contains(p.position())) b->click();
    }
}

void RetainedUi::layOut() {
    for (auto& g : grids_)
        if (GridLayout* grid = g.get(); grid && grid->isActiveAndEnabled()) grid->layOut();
    for (auto& f : fitters_) {
        AspectRatioFitter* fitter = f.get();
        if (!fitter || !fitter->isActiveAndEnabled()) continue;
        auto* own = fitter->getComponent<UIRect>();
        if (!own) continue;
        Gui& gui = world_.system<Gui>();
        // The whole screen stands in when there is no parent or the parent has no UIRect.
        Rect parent{0, 0, float(gui.screenWidth()), float(gui.screenHeight())};
        if (SceneObject* po = fitter->object().parent())
            if (auto* pr = po->getComponent<UIRect>()) parent = pr->rect;
        own->rect = AspectRatioFitter::fit(own->rect, parent, fitter->aspectMode, fitter->aspectRatio);
    }
}

void RetainedUi::endFrame() {
    // Forget what was destroyed this frame.
    auto gone = [](const auto& ref) { return !ref; };
    // remove_if keeps the order of the survivors, which buttonAt depends on.
    buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(), gone), buttons_.end());
    grids_.erase(std::remove_if(grids_.begin(), grids_.end(), gone), grids_.end());
    fitters_.erase(std::remove_if(fitters_.begin(), fitters_.end(), gone), fitters_.end());
}

}  // namespace rm
