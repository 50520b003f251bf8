#include "kxevalui/EvalProgram.h"

#include "kxevalui/Editing.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <chrono>

#include "kxeval/parport_board.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Pause.h"

namespace kxeval {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

kx::forms::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Exclamation: return kx::forms::Icon::Exclamation;
    case MessageIcon::Stop: return kx::forms::Icon::Stop;
    case MessageIcon::Information: return kx::forms::Icon::Information;
    case MessageIcon::None: break;
    }
    return kx::forms::Icon::None;
}

}  // namespace

BoardChooser boardsFor(const ProgramConstants& constants, IBoard& usb, IBoard* port)
{
    BoardChooser chooser;
    for (std::size_t i = 0; i < constants.boardList.size(); ++i) {
        const BoardKind kind = i < constants.boardKinds.size() ? constants.boardKinds[i] : BoardKind::Usb;
        chooser.add(constants.boardList[i], kind == BoardKind::Usb ? &usb : port);
    }
    return chooser;
}

std::unique_ptr<ParallelPortBoard> portBoardFor(const ProgramConstants& constants)
{
    for (BoardKind kind : constants.boardKinds)
        if (kind == BoardKind::ParallelPort)
            return makeParallelPortBoard(constants.portBoard);
    return nullptr;
}

std::unique_ptr<EvalMain> EvalProgram::createMain(EvalForms& forms)
{
    return std::make_unique<EvalMain>(*this, forms);
}

void EvalProgram::show(const Messages& messages)
{
    for (const Message& m : messages)
        if (!holdForEntry(m))
            forms().message(m.text, iconOf(m.icon), m.caption.value_or(std::string()), m.beep);
}

void EvalProgram::refreshCaption(int reg)
{
    if (reg < 0 || reg >= static_cast<int>(kMaxRegisters))
        return;
    const Caption& cap = registerModel().display.captions[static_cast<std::size_t>(reg)];
    if (kx::forms::RegisterCaption* label = forms().main().registerCaption(reg)) {
        label->setText(qs(cap.text));
        if (cap.pending)
            label->setPending();
        else
            label->setWritten();
    }
}

void EvalProgram::refreshCaptions()
{
    for (int reg : constants().assemblyOrder)
        refreshCaption(reg);
}

void EvalProgram::assembleRegisters()
{
    RegisterModelBase& m = registerModel();
    const ProgramConstants& c = constants();
    assembleWords(m.fieldSet(), c.assemblyOrder, c.quietRegisters, m.display, m.selector);
    refreshCaptions();
}

void EvalProgram::writeRegister()
{
    RegisterModelBase& m = registerModel();
    const int sel = m.selector;
    WriteResult r;
    if (sel == kSelectRawText)
        r = writeRawText(m, forms().board());
    else if (forms().main().registerCaption(sel))
        r = writeCaption(m, sel, forms().board());
    show(r.messages);
    refreshCaption(sel);
}

void EvalProgram::initialiseBoard()
{
    EvalMain& m = forms().main();
    m.device->setText(qs(constants().shownDevice()));
    initialiseFrontPanel();
    assembleRegisters();
    m.ConnectUSB->setEnabled(false);
    m.cmbMB->setCurrentIndex(0);
}

void EvalProgram::importSettings(const std::string& path)
{
    forms().message("Importing a settings file is not available in this version; \"" + path +
                        "\" was not read.",
                    kx::forms::Icon::Information);
}

void EvalProgram::exportSettings(const std::string& path)
{
    forms().message("Saving a settings file is not available in this version; \"" + path +
                        "\" was not written.",
                    kx::forms::Icon::Information);
}

void EvalProgram::writeHostIni(const std::string& path, bool /*withMacDefaults*/)
{
    forms().message("Writing a Velmora link configuration file is not available in this version; \"" +
                        path + "\" was not written.",
                    kx::forms::Icon::Information);
}

void EvalProgram::updateAll()
{
    for (int reg : constants().updateAllOrder) {
        setSelector(reg);
        writeRegister();
    }
}

void EvalProgram::setSelector(int selector)
{
    registerModel().selector = static_cast<std::uint8_t>(selector & 0xFF);
}

void EvalProgram::connectClicked()
{
    EvalMain& m = forms().main();
    Pause& pause = forms().pause();
    ConnectOptions options;
    options.macCloseFirst = constants().macCloseBeforeInitialise;
    options.beforeChipSelect = [this] { targetInitialised(); };
    const ConnectResult r = toggleConnection(
        m.ConnectUSB->text().toStdString(), forms().board(),
        [&pause](int ms) { pause.wait(std::chrono::milliseconds(ms)); }, options);
    show(r.messages);
    // A link that does not open leaves the program running and disconnected:
    // ending here would throw away every entry the user made.
    m.ConnectUSB->setText(qs(r.caption));
}

void EvalProgram::boardChosen(int index)
{
    if (BoardChooser* chooser = forms().chooser())
        chooser->choose(index);
    EvalMain& m = forms().main();
    m.ConnectUSB->setVisible(true);
    m.ConnectUSB->setEnabled(true);
    m.Label50->setVisible(true);
    m.Toggle4->setVisible(true);
    forms().board().chipSelect(true);
}

void EvalProgram::chipEnableToggled(bool on) { forms().board().chipSelect(on); }

void EvalProgram::exitProgram()
{
    if (exited_)
        return;
    exited_ = true;
    forms().board().chipSelect(false);
    forms().board().closeLink();
    forms().endProgram();
}

}  // namespace kxeval
