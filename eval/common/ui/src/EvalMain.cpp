/*
 * Builds the front panel from the program's constants and passes what the user does on it to the
 * EvalProgram. The constructor lays out the register rows, board controls and menus, but gives
 * only the help entries their commands. finishBuild, which EvalForms calls once it holds the
 * window, lets the program add its frames and then connects the rest. Captions and Update buttons
 * sit in two arrays indexed by register number, shared by the wiring and the lookups. Form_Load
 * starts the board before it imports a settings file named on the command line.
 */
#include "kxevalui/EvalMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "kx/forms/form.h"
#include "kx/forms/taborder.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/Editing.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/PrintThisForm.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

const std::string kAboutMenu = "&About";

}  // namespace

QAction* EvalMain::menuEntry(QMenu* menu, const char* text, const char* name, QAction* before)
{
    auto* a = new QAction(QString::fromLatin1(text), this);
    a->setObjectName(QString::fromLatin1(name));
    // Connected before the caller adds its command. Qt runs slots in connection order, so a
    // refused entry is back to its value in effect when the command starts.
    leaveEntriesFirst(a);
    if (before)
        menu->insertAction(before, a);
    else
        menu->addAction(a);
    return a;
}

EvalMain::EvalMain(EvalProgram& program, EvalForms& forms) : program_(program), forms_(forms)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(qs(program_.constants().title));

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    frames_ = new QGridLayout;
    row->addLayout(frames_);
    auto* right = new QVBoxLayout;
    right->addWidget(buildRegistersFrame());
    right->addWidget(buildBoardFrame());
    right->addStretch(1);
    row->addLayout(right);
    setCentralWidget(central);

    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    mnuPrint = menuEntry(fileMenu, "&Print This Form", "mnuPrint");
    fileMenu->addSeparator();
    Exitmenu = menuEntry(fileMenu, program_.constants().exitMenu.c_str(), "Exitmenu");
    helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    buildHelpMenu();
}

void EvalMain::buildHelpMenu()
{
    const ProgramConstants& c = program_.constants();
    for (const HelpEntry& e : c.helpMenu) {
        // The entry's own text wins, then the program's revision menu text, then "&About". An
        // entry without text in a program without revisionMenu therefore reads "&About".
        const std::string& text = !e.text.empty() ? e.text : !c.revisionMenu.empty() ? c.revisionMenu : kAboutMenu;
        QAction* a = menuEntry(helpMenu, text.c_str(), e.name.c_str());
        // Copied into the lambda, which runs long after this loop; the window itself is not
        // created until the entry is chosen.
        const QString window = qs(e.window), caption = qs(e.caption);
        EvalForms& f = forms_;
        connect(a, &QAction::triggered, this, [&f, window, caption] { f.showWindow(window, caption, true); });
    }
}

QAction* EvalMain::helpEntry(const char* name) const
{
    for (QAction* a : helpMenu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// The box is not placed in any layout here; the caller does that.
QGroupBox* EvalMain::addFrame(const QString& caption, const char* name)
{
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QWidget* EvalMain::buildRegistersFrame()
{
    auto* box = addFrame(QStringLiteral("Update Registers!"), "FrUpdate");
    auto* g = new QGridLayout(box);
    int r = 0;
    for (const RegisterRow& row : program_.constants().registers) {
        // A row whose register number has no slot in the array is dropped. r does not advance for
        // it, so the grid shows no gap.
        if (row.reg < 0 || row.reg >= static_cast<int>(captions_.size()))
            continue;
        auto* label = makeCaption(box, row.labelName.c_str());
        label->setToolTip(qs(row.tip));
        auto* button = named(new QPushButton(QStringLiteral("Update"), box), row.buttonName.c_str());
        button->setToolTip(qs(row.buttonTip));
        // Indexed by register number, not by row position: a first row for register 5 fills slot
        // 5, and slots without a row are skipped by the wiring.
        captions_[static_cast<std::size_t>(row.reg)] = label;
        updates_[static_cast<std::size_t>(row.reg)] = button;
        g->addWidget(new QLabel(qs(row.heading), box), r, 0);
        g->addWidget(label, r, 1);
        g->addWidget(button, r, 2);
        ++r;
    }
    ConnectUSB = named(new QPushButton(QStringLiteral("Connect USB"), box), "ConnectUSB");
    ConnectUSB->setToolTip(QStringLiteral("Click to connect to USB interface"));
    // An explicit hide survives the showing of the parent window, so the button stays out of sight
    // until code shows it. It is connected all the same.
    ConnectUSB->hide();
    g->addWidget(ConnectUSB, r, 0, 1, 3);
    return box;
}

QWidget* EvalMain::buildBoardFrame()
{
    const ProgramConstants& c = program_.constants();
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    auto* dev = new QGroupBox(QStringLiteral("Device In Use"), w);
    dev->setObjectName(QStringLiteral("FrDevice"));
    device = named(new QLabel(qs(c.shownDevice()), dev), "device");
    (new QVBoxLayout(dev))->addWidget(device);
    auto* eb = new QGroupBox(QStringLiteral("Eval Board"), w);
    eb->setObjectName(QStringLiteral("FrEvalBoard"));
    cmbMB = makeList(eb, "cmbMB", c.boardList);
    if (!c.boardPrompt.empty())
        cmbMB->setPlaceholderText(qs(c.boardPrompt));
    (new QVBoxLayout(eb))->addWidget(cmbMB);
    auto* top = new QHBoxLayout;
    top->addWidget(dev);
    top->addWidget(eb);
    v->addLayout(top);
    Label50 = named(new QLabel(QStringLiteral("CHIP ENABLE"), w), "Label50");
    Toggle4 = named(new kx::forms::Toggle(w), "Toggle4");
    Label50->hide();
    Toggle4->hide();
    auto* ce = new QHBoxLayout;
    ce->addWidget(Label50);
    ce->addWidget(Toggle4);
    v->addLayout(ce);
    // Left empty here; whatever is added later stands between the chip enable row and the
    // update-all button.
    boardButtons_ = new QVBoxLayout;
    v->addLayout(boardButtons_);
    cmdUpdateAll = named(new QPushButton(qs(c.updateAllCaption), w), "cmdUpdateAll");
    if (!c.updateAllTip.empty())
        cmdUpdateAll->setToolTip(qs(c.updateAllTip));
    v->addWidget(cmdUpdateAll);
    return w;
}

void EvalMain::finishBuild()
{
    if (built_)
        return;
    // Set before the work starts, so a nested or repeated call returns at once and nothing is
    // connected twice.
    built_ = true;
    program_.addFrontPanelFrames(*this);
    connectSkeleton();
    // Looks up the push buttons that exist at this moment, so it has to follow
    // addFrontPanelFrames; a button created later is not covered.
    leaveEntriesOnButtons(this);
    // Every program's frames are in place now: Tab follows what the panel shows.
    kx::forms::orderTabsByLayout(this);
}

void EvalMain::connectSkeleton()
{
    EvalProgram& p = program_;
    for (int n = 0; n < static_cast<int>(updates_.size()); ++n)
        if (QPushButton* b = updates_[static_cast<std::size_t>(n)])
            connect(b, &QPushButton::clicked, this, [this, n] { writeSelected(n); });
    connect(cmdUpdateAll, &QPushButton::clicked, this, [this] { cmdUpdateAll_Click(); });
    connect(ConnectUSB, &QPushButton::clicked, this, [&p] { p.connectClicked(); });
    onChosen(cmbMB, [&p](int i) { p.boardChosen(i); });
    connect(Toggle4, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.chipEnableToggled(on); });
    connect(Exitmenu, &QAction::triggered, this, [&p] { p.exitProgram(); });
    connect(mnuPrint, &QAction::triggered, this, [this] { printThisForm(*this, forms_); });
}

// Gives nullptr both for a number outside the array and for a register that has no row, so callers
// must check.
kx::forms::RegisterCaption* EvalMain::registerCaption(int n) const
{
    return n >= 0 && n < static_cast<int>(captions_.size()) ? captions_[static_cast<std::size_t>(n)] : nullptr;
}

QPushButton* EvalMain::updateButton(int n) const
{
    return n >= 0 && n < static_cast<int>(updates_.size()) ? updates_[static_cast<std::size_t>(n)] : nullptr;
}

// writeRegister takes no register number, so the selector has to be set first. It keeps the new
// value afterwards.
void EvalMain::writeSelected(int selector)
{
    program_.setSelector(selector);
    program_.writeRegister();
}

void EvalMain::cmdUpdateAll_Click() { program_.updateAll(); }

void EvalMain::Form_Load(const std::string& commandLine)
{
    program_.initialiseBoard();
    std::string path = commandLine;
    // Strips one pair of enclosing quotes: "a.txt" with its quotes has 7 characters and leaves the
    // 5 inside. The length test keeps a lone quote, which is both first and last character, from
    // making the count negative. An empty quoted pair becomes an empty path and imports nothing.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (!path.empty())
        program_.importSettings(path);
}

void EvalMain::setVisible(bool visible)
{
    // The size is settled before the base class shows the window, and again at each later showing.
    if (visible)
        kx::forms::sizeForOpening(*this);
    QMainWindow::setVisible(visible);
}

void EvalMain::closeEvent(QCloseEvent* event)
{
    if (!exiting_) {
        // Set before the call, so if exitProgram closes this window again, the nested event is
        // only accepted. The close is accepted in either case; nothing here can cancel it.
        exiting_ = true;
        program_.exitProgram();
    }
    event->accept();
}

}  // namespace kxeval
