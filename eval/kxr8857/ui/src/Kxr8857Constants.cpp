/*
 * Holds what sets this chip's program apart as one table: titles, menus, list items, register
 * order and PA limits. The shared transceiver windows take their texts from it, and the file roles
 * take their limits.
 */
#include "kxr8857ui/Kxr8857Constants.h"

#include "kxevalui/aboutform.h"
#include "kxr8857/captions.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxr8857ui {

const kxtrxui::TransceiverConstants& kxr8857Constants()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const kxtrxui::TransceiverConstants c = [] {
        kxtrxui::TransceiverConstants k;
        k.title = "KXR8857 Evaluation Software";
        k.deviceName = "KXR8857";
        k.revisionMenu = "&About this Rev (Rev 3.1)";
        kxeval::nameKxr8857AboutTexts(k);
        k.helpMenu.push_back({"&IBM Thinkpad Help", "mnuIBM", "IBMhelpform", "IBM Thinkpad Help"});
        k.boardList = {"EVAL-KXR88XXMB2"};
        k.registers = kxtrxui::transceiverRegisterRows();
        k.assemblyOrder.assign(kxr8857::kAssemblyOrder.begin(), kxr8857::kAssemblyOrder.end());
        // One bit per register: 1u << 15 sets bit 15 alone, which marks R15.
        k.quietRegisters = 1u << 15;
        // The chip wants the oscillator and clocks set before the divider words.
        k.updateAllOrder = {1, 3, 0, 4, 2};
        k.updateAllCaption = "Program Register 0 to 4 ";
        k.updateAllTip = "Click here to Update Registers 0 to 4, in the order 1, 3, 0, 4, 2";
        k.interfaceItems = {"Standard", "SPI", "UART"};
        // The order of these lists counts, because settings pass between controls and files as
        // indexes. importSettings() takes the VCO, Icp, IF bandwidth and demodulator list sizes,
        // here 2, 4, 3 and 4, as its limits.
        k.vcoItems = {"Internal L VCO", "External L VCO"};
        k.icpItems = {"Icp = 0.30mA", "Icp = 0.90mA", "Icp = 1.50mA", "Icp = 2.10mA"};
        k.modulationItems = {"2FSK", "GFSK", "3FSK", "4FSK", "Oversampled 2FSK", "RC2FSK", "RC3FSK",
                             "Raised Cosine 4FSK"};
        k.demodItems = {"2FSK Linear", "2FSK Correlator", "3FSK", "4FSK"};
        k.ifbwItems = {"12kHz", "18kHz", "25kHz"};
        k.detectItems = {"Viterbi", "Threshold"};
        k.pathMemItems = {"4 bits", "6 bits", "8 bits", "32 bits"};
        k.alphaItems = {"0.5", "0.7"};
        k.testDataItems = {"Off", "Tx Carrier", "Tx +ve Tone", "Tx -ve Tone", "Tx \"1010\" pattern",
                           "Tx PN9 data", "Tx Sync Byte"};
        k.slicerItems = {"Off", "Correlator Slicer", "Linear Slicer", "3FSK Slicer"};
        k.paLevelMax = 63;
        k.paLevelDesign = 48;
        k.paLowEnd = "-16dBm";
        k.paHighEnd = "+13dBm";
        return k;
    }();
    return c;
}

}  // namespace kxr8857ui
