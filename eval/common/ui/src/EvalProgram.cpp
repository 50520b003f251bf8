/*
 * Joins the register model, the windows and the boards of an evaluation program. The usual path is
 * that assembleRegisters turns the model's fields into words and captions, and writeRegister then
 * sends what the selector names to the current board and repaints its caption. Board choice,
 * connection and exit share the chooser and the claim on the parallel port; a program that lists
 * no parallel-port board takes a shorter branch in each. The handlers reach windows and boards
 * through forms(), so the forms have to be attached before they run, while programFault needs only
 * the constants and the word shape.
 */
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

// Pairs name i with kind i. The chooser is given addresses, so both boards have to outlive it, and
// with a null port a parallel-port entry is added with a null board.
BoardChooser boardsFor(const ProgramConstants& constants, IBoard& usb, IBoard* port)
{
    BoardChooser chooser;
    for (std::size_t i = 0; i < constants.boardList.size(); ++i) {
        // A kinds list shorter than the names counts the remainder as USB: three names and one
        // kind make entries 1 and 2 USB boards.
        const BoardKind kind = i < constants.boardKinds.size() ? constants.boardKinds[i] : BoardKind::Usb;
        chooser.add(constants.boardList[i], kind == BoardKind::Usb ? &usb : port);
    }
    return chooser;
}

// Gives null unless the constants both name a port board and list a parallel-port entry; naming
// one alone creates nothing.
std::unique_ptr<ParallelPortBoard> portBoardFor(const ProgramConstants& constants)
{
    if (!constants.portBoard || !constants.listsBoard(BoardKind::ParallelPort))
        return nullptr;
    return makeParallelPortBoard(*constants.portBoard);
}

// Returns the first fault found, or nullopt when the program may start. It must touch no window or
// board, as it runs before either exists.
std::optional<std::string> programFault(const ProgramConstants& c, const WordShape& shape)
{
    if (c.title.empty())
        return "The program names no title.";
    if (c.deviceName.empty())
        return "The program names no device.";
    // The about texts are demanded only when a Help entry opens that window, so a program without
    // the entry may leave them empty.
    for (const HelpEntry& entry : c.helpMenu)
        if (entry.window == "aboutform" && (c.aboutDescription.empty() || c.aboutRevision.empty()))
            return "The Help menu opens the about box, and the program names no about description or revision.";
    if (c.listsBoard(BoardKind::ParallelPort)) {
        if (!c.portBoard)
            return "The board list has a parallel-port entry, and the program names no board for it.";
        // The word width of the board has to equal the chip's: a board taking 32-bit words with a
        // 24-bit word shape is refused here.
        const int bits = portProtocol(*c.portBoard).wordBits;
        if (bits != shape.wordBits)
            return "The board on the parallel port takes " + std::to_string(bits) + "-bit words; the chip's "
                   "register words have " + std::to_string(shape.wordBits) + " bits.";
    }
    return std::nullopt;
}

std::unique_ptr<EvalMain> EvalProgram::createMain(EvalForms& forms)
{
    return std::make_unique<EvalMain>(*this, forms);
}

// Shows the messages in order, leaving out those holdForEntry takes. A missing caption is passed
// on as an empty one, which stands for the program's title.
void EvalProgram::show(const Messages& messages)
{
    for (const Message& m : messages)
        if (!holdForEntry(m))
            forms().message(m.text, iconOf(m.icon), m.caption.value_or(std::string()), m.beep);
}

// Copies one model caption to its front-panel label and marks it pending or written. The range
// test comes before the array access, and a register without a label on the panel is skipped.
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

// Recomputes the words from the fields, then repaints the labels so that they follow the model. No
// board is involved: the new words reach the chip only through a later write.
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
    // Copied before the write, so the caption refreshed at the end belongs to the register that
    // was written, whatever the write does to the model.
    const int sel = m.selector;
    // Stays empty when the selector is neither the raw-text value nor a register with a caption on
    // the panel; nothing is then sent or shown.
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
    // Comes after initialiseFrontPanel, so that the captions are worked out from whatever that
    // step has set.
    assembleRegisters();
    // The button stays disabled until boardChosen enables it.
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

// Each register is selected first because writeRegister takes its target from the selector alone.
// The earlier selector is not put back afterwards.
void EvalProgram::updateAll()
{
    for (int reg : constants().updateAllOrder) {
        setSelector(reg);
        writeRegister();
    }
}

void EvalProgram::setSelector(int selector)
{
    // Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255.
    registerModel().selector = static_cast<std::uint8_t>(selector & 0xFF);
}

// The button's caption doubles as the connection state: toggleConnection reads it to decide what
// to do, and the caption it returns is the state for the next click. Changing the text elsewhere
// therefore changes what a click does.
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

// Makes entry index the current board and fits the USB controls to it. With a parallel-port entry
// in the list, each valid choice also settles who holds the port; without one, the controls are
// shown and the chip is selected.
void EvalProgram::boardChosen(int index)
{
    if (BoardChooser* chooser = forms().chooser())
        chooser->choose(index);
    EvalMain& m = forms().main();
    const ProgramConstants& c = constants();
    if (!c.listsBoard(BoardKind::ParallelPort)) {
        m.ConnectUSB->setVisible(true);
        m.ConnectUSB->setEnabled(true);
        m.Label50->setVisible(true);
        m.Toggle4->setVisible(true);
        forms().board().chipSelect(true);
        return;
    }
    // A combo box reports -1 when nothing is selected. Such an index leaves the port claim and the
    // controls as they were.
    if (index < 0 || static_cast<std::size_t>(index) >= c.boardList.size())
        return;
    // Every choice gives the port up first; choosing it again claims it again.
    releasePort();
    IBoard* usb = usbBoard();
    if (c.boardKind(static_cast<std::size_t>(index)) == BoardKind::ParallelPort) {
        // The port board has no USB link and no chip-enable line: a USB link
        // that was up goes down, and its controls go.
        if (!m.ConnectUSB->isHidden()) {
            if (usb)
                usb->closeLink();
            // connectClicked reads this caption as the state, so it has to go back to the connect
            // text once the link is closed; otherwise the next click would act as if the link were
            // up.
            m.ConnectUSB->setText(QString::fromLatin1(kConnectCaption));
        }
        m.ConnectUSB->hide();
        m.Label50->hide();
        m.Toggle4->hide();
        ParallelPortBoard* port = portBoard();
        // claimPort stands first so that its message appears even when there is no port board. The
        // control register is set up only after a successful claim, and only for this kind of
        // board.
        if (claimPort() && port && c.portBoard == PortBoard::Kxr8859)
            port->setUpControlRegister();
    } else {
        m.ConnectUSB->show();
        m.ConnectUSB->setEnabled(true);
        m.Label50->show();
        m.Toggle4->show();
        if (usb)
            usb->chipSelect(true);
    }
}

void EvalProgram::chipEnableToggled(bool on) { forms().board().chipSelect(on); }

void EvalProgram::exitProgram()
{
    if (exited_)
        return;
    // Set before anything is shut down, so a second call, for example from a window closing while
    // endProgram runs, returns at once.
    exited_ = true;
    if (constants().listsBoard(BoardKind::ParallelPort)) {
        // Closing the window and the Exit menu end alike: the port is released
        // and the USB board deselected and shut down (silent when never connected).
        releasePort();
        if (IBoard* usb = usbBoard()) {
            // Deselecting needs the link, so it goes before closeLink.
            usb->chipSelect(false);
            usb->closeLink();
        }
    } else {
        forms().board().chipSelect(false);
        forms().board().closeLink();
    }
    forms().endProgram();
}

// With a chooser, gives the first entry listed as parallel port; without one, the current board if
// it is of that type. Callers have to handle null, which also results when the entry holds no
// board.
ParallelPortBoard* EvalProgram::portBoard()
{
    BoardChooser* chooser = forms().chooser();
    if (!chooser)
        return dynamic_cast<ParallelPortBoard*>(&forms().board());
    const ProgramConstants& c = constants();
    const auto& entries = chooser->boards();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (c.boardKind(i) == BoardKind::ParallelPort)
            return dynamic_cast<ParallelPortBoard*>(entries[i].board);
    return nullptr;
}

// Without a chooser the current board is returned whatever its type; with one, null means that no
// entry is of the USB kind.
IBoard* EvalProgram::usbBoard()
{
    BoardChooser* chooser = forms().chooser();
    if (!chooser)
        return &forms().board();
    const ProgramConstants& c = constants();
    const auto& entries = chooser->boards();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (c.boardKind(i) == BoardKind::Usb)
            return entries[i].board;
    return nullptr;
}

// Returns whether the port may be used, after showing the message of the outcome, if it has one.
bool EvalProgram::claimPort()
{
    ParallelPortBoard* port = portBoard();
    const kx::parport::ClaimOutcome outcome =
        port ? port->claim() : kx::parport::claimingRule(kx::parport::GetOSVersion(), [] { return true; });
    if (!outcome.message.empty()) {
        // The critical box has an empty caption; a blank stands for it, as an
        // empty caption means the program's title here.
        forms().message(std::string(outcome.message),
                        outcome.critical ? kx::forms::Icon::Stop : kx::forms::Icon::None,
                        outcome.critical ? std::string(" ") : std::string());
    }
    return outcome.setUp;
}

void EvalProgram::releasePort()
{
    if (ParallelPortBoard* port = portBoard())
        port->release();
}

}  // namespace kxeval
