/*
 * Runs the KXR8857 roles on the KXR8857 register layout and changes the displayed texts alone,
 * through a constants object built on first use.
 */
#include "ToyvariantProgram.h"

#include "kxr8857ui/Kxr8857Constants.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxr8857/kxr8857_layout.h"

namespace toyvariant {

ToyvariantProgram::ToyvariantProgram() : Kxr8857Roles(kxr8857::kxr8857Layout()) {}

const kxtrxui::TransceiverConstants& ToyvariantProgram::constants() const
{
    static const kxtrxui::TransceiverConstants c = [] {
        // Works on a copy: what is not set below keeps its KXR8857 value.
        kxtrxui::TransceiverConstants k = kxr8857ui::kxr8857Constants();
        k.title = "Toy Variant Evaluation Software";
        k.deviceLabel = "KXR8857-T";  // the device string stays "KXR8857"
        k.revisionMenu = "&About this Rev (Rev 0.1)";
        k.aboutDescription = "An evaluation tool for the toy variant of the NVR KXR8857";
        k.aboutRevision = "REV 0.1";
        return k;
    }();
    return c;
}

}  // namespace toyvariant
