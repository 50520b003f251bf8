// The bias window's handlers and the parts of it a program has.
#pragma once

#include <string>

namespace kxeval {

class BiasHandlers {
public:
    virtual ~BiasHandlers() = default;
    virtual void biasLoad() = 0;
    virtual void vcoAdjustChanged(int v) = 0;
    virtual void vcoBiasChanged(int v) = 0;
    virtual void xtalBiasChanged(int v) = 0;
    virtual void paBiasChanged(int v) = 0;
    virtual void mixerLinearityChosen(int index) = 0;
};

// The parts of the bias window a program has; the defaults are the
// transceivers' window.
struct BiasWindowView {
    std::string caption = "Bias Settings";
    bool vcoFrame = true;
    std::string vcoCaption = "VCO Settings";
    bool xtalBias = true;
    bool mixerLinearity = true;
    int paBiasMax = 3;
};

}  // namespace kxeval
