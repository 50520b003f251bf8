// The KXR8857 program's files: the Velmora link configuration file.
#include "kxr8857ui/Kxr8857Roles.h"

#include <QLineEdit>
#include <QScrollBar>

#include "kxr8857/link_file.h"
#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/synthform.h"

namespace kxr8857ui {

using kxr8857::F;

void Kxr8857Roles::writeHostIni(const std::string& path, bool withMacDefaults)
{
    Main& m = forms().main();
    synthform& s = forms().synth();  // loaded hidden when it is not open

    // Everything that must convert is checked before anything changes.
    const kxr8857::LinkFileNumbersResult numbers = kxr8857::linkFileNumbers(
        s.TxtCrystal1->text().toStdString(), m.txtDatarate->text().toStdString(),
        s.txtVCOout1->text().toStdString(), withMacDefaults);
    if (!numbers.numbers) {
        show(numbers.messages);
        return;
    }

    // The host needs R0 as the receive and as the transmit word; the one the
    // front panel does not hold comes from flipping the Rx bit through the
    // synthesizer calculation (the receive offset moves N and FRAC) and back.
    const kxr8857::FieldSet savedFields = model_.fields;
    const kxr8857::SharedValues savedValues = values_;
    const kxr8857::RegisterDisplay savedDisplay = model_.display;
    const std::uint8_t savedSelector = model_.selector;
    auto calculate = [this, &s] {
        const kxr8857::SynthEntries entries{s.txtVCOout1->text().toStdString(), s.txtpfd1->text().toStdString(),
                                            s.TxtCrystal1->text().toStdString()};
        if (!synthOutcome(kxr8857::calculateSynth(entries, model_.fields, values_)))
            return false;
        assembleRegisters();
        return true;
    };
    const bool rx = model_.fields.value(F::R0Rx) != 0;
    auto r0 = [this] { return model_.display.captions[0].text; };
    std::string flipped;
    setField(F::R0Rx, rx ? 0 : 1);
    const bool flipOk = calculate();
    if (flipOk)
        flipped = r0();
    setField(F::R0Rx, rx ? 1 : 0);
    if (!flipOk || !calculate()) {
        model_.fields = savedFields;
        values_ = savedValues;
        model_.display = savedDisplay;
        model_.selector = savedSelector;
        refreshCaptions();
        show({kxr8857::Message{kxr8857::MessageKind::Refusal,
                               "The link configuration file was not written: the synthesizer calculation "
                               "refused the " + std::string(rx ? "transmit" : "receive") +
                                   " word for " + std::string(rx ? "TxRegs/r00" : "RxRegs/r00") + ".",
                               kxr8857::MessageIcon::Exclamation, std::nullopt, false}});
        return;
    }
    // A caption that ends with the text it had gets back its state: a pending
    // word stays pending, a written one is not shown as changed.
    for (std::size_t reg = 0; reg < model_.display.captions.size(); ++reg) {
        kxr8857::Caption& cap = model_.display.captions[reg];
        if (cap.text == savedDisplay.captions[reg].text)
            cap.pending = savedDisplay.captions[reg].pending;
    }
    refreshCaptions();

    kxr8857::LinkFileInputs in;
    in.rxR0 = rx ? r0() : flipped;
    in.txR0 = rx ? flipped : r0();
    for (int reg : {1, 2, 3})
        in.captions[static_cast<std::size_t>(reg)] = model_.display.captions[static_cast<std::size_t>(reg)].text;
    // The host's link runs with SWD mode 2; the field keeps it afterwards.
    setField(F::R12SwdMode, 2);
    assembleRegisters();
    for (int reg : {4, 5, 6, 9, 10, 12, 13})
        in.captions[static_cast<std::size_t>(reg)] = model_.display.captions[static_cast<std::size_t>(reg)].text;
    in.paLevel = m.HScroll2->value();
    in.rawR = values_.rawR;
    in.numbers = *numbers.numbers;
    show(kxr8857::writeLinkFile(path, kxr8857::linkFileWrites(in, withMacDefaults)));
}

}  // namespace kxr8857ui
