// The KXR8859 evaluation program: the KXR8853 program's roles with the
// KXR8859's own where its column of the role table differs (start-up,
// register write on either board, synthesizer, data rate, deviation,
// demodulator, readback, the direct register window) and the threshold lock
// kept in its two parts. Its board list (the port or the USB board) and its
// end are the role base's defaults for a list with a parallel-port entry.
#pragma once

#include <memory>
#include <string>

#include "kxr8853ui/Kxr8853Roles.h"
#include "kxr8859/model.h"
#include "kxr8859/write_register.h"

namespace kxr8859app {

struct FileRoleContext;

// The KXR8859 program's texts, lists and register rows.
const kxtrxui::TransceiverConstants& kxr8859Constants();

class Kxr8859Program : public kxr8853ui::Kxr8853Roles {
public:
    Kxr8859Program();

    const kxtrxui::TransceiverConstants& constants() const override { return kxr8859Constants(); }
    std::unique_ptr<kxtrxui::Main> createPanel(kxtrxui::EvalForms& forms) override;

    // ---- roles of the KXR8859's column
    void writeRegister() override;
    void initialiseBoard() override;
    void initialiseFrontPanel() override;
    void synthLoad() override;
    void datarateChange() override;
    void fskDevChange() override;
    void demodLoad() override;

    // ---- front panel
    void modulationChosen(int index) override;
    void demodChosen(int index) override;

    // ---- dialogs
    void demodBandwidthChanged() override;
    void demodLockModeChosen(int index) override;
    void swdLoad() override;
    void swdModeChosen(int index) override;
    void swdReturn() override;
    void readbackLoad() override;
    void readbackKindChosen(int index) override;
    void readbackRead() override;
    void readbackAdcToggled(bool on) override;
    void directRegisterUpdate(int n, const std::string& boxText) override;

    // ---- files (FileRoles.cpp)
    void importSettings(const std::string& path) override;
    void exportSettings(const std::string& path) override;
    void writeHostIni(const std::string& path, bool withMacDefaults) override;

    // State the windows and tests read.
    const kxr8859::ThresholdLock& lock() const { return lock_; }
    kxr8859::ThresholdLock& lock() { return lock_; }
    // The board list's entry; -1 when its text names none (edited by hand).
    int boardIndex();
    // The boards behind the list's entries and the entry chosen.
    kxr8859::Boards boards();

protected:
    // The KXR8859's synthesizer under the KXR8853's handlers.
    kxeval::SynthResult calculateSynth(const kxeval::SynthEntries& entries) override;
    kxeval::FrequencyLabels frequencyLabels() const override;
    kxeval::Messages returnFromSynth() override;
    kxeval::Messages calculateAndReturnUnseen() override;

private:
    // What the File menu roles reach of the program.
    FileRoleContext fileRoles();

    kxr8859::ThresholdLock lock_;
    kxr8859::PortState portState_;
};

}  // namespace kxr8859app
