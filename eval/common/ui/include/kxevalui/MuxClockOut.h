// The narrow role interface of the MUXOUT option window and the selector-knob
// clock-out window. Both windows only show what their program describes and
// call it back; the transceiver and the transmitter programs implement it.
#pragma once

#include <string>
#include <vector>

namespace kxeval {

struct MuxOptionView {
    std::string caption;
    std::string note;  // shown beside the option; empty for none
    int code = 0;      // the MUXOUT code the option stands for
    bool hidden = false;  // present (and choosable from code) but not shown
};

struct MuxWindowView {
    std::string title;
    std::vector<MuxOptionView> options;
    bool loadNow = false;  // a "Load Now" button
    std::string loadNowTip;
};

struct ClockOutWindowView {
    std::string crystalHeading;  // the heading of lblcrystalfreq
    bool loadNow = false;        // a "Load Now" button (cmdload)
    std::string loadNowTip;
    std::string returnTip;
};

class MuxClockOutHandlers {
public:
    virtual ~MuxClockOutHandlers() = default;
    // ---- muxform
    virtual MuxWindowView muxView() const = 0;
    virtual void muxLoad() = 0;
    virtual void updateMux() = 0;  // muxform.UpdateMux
    virtual void muxLoadNow() {}
    // Return: what the program does before the window unloads.
    virtual void muxReturn() = 0;
    // ---- frmClockOut
    virtual ClockOutWindowView clockOutView() const = 0;
    virtual void clockOutLoad() = 0;
    // The knob turned: the program's UpdateClockout.
    virtual void clockOutTurned() = 0;
    virtual void clockOutLoadNow() {}
    virtual void clockOutReturn() = 0;
};

}  // namespace kxeval
