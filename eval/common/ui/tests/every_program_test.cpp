// Every registered evaluation program, on the simulated mother board: start-up,
// the board list's USB entry, Connect USB, the "update all" button and Exit.
// A program without a USB board runs on the simulated parallel port instead:
// start-up (with its claim), "update all" and Exit, checked against the words
// the simulated chip decoded. Then, on the same board, what a window shows is
// what is written: every window the front panel opens, opened and closed with
// no input, leaves the words as they were; and every entry box, typed into
// key by key with partial and refused entries and left, shows a value in
// effect, interrupts no typing with a guard's refusal, and Update and the
// settings file carry only what the fields hold. And nothing on the front
// panel is built to be hidden: what start-up leaves hidden a choice shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QtTest/QTest>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "every_program_registry.h"
#include "kx/forms/clicklabel.h"
#include "kx/forms/filedialog.h"
#include "kx/forms/form.h"
#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"
#include "kxeval/parport_board.h"
#include "kxeval/profile_file.h"
#include "kxeval/rate_messages.h"
#include "kxevalui/Editing.h"
#include "kx/forms/active_window.h"
#include "kxevalui/harness.h"
#include "kxevalui/sim_fixture.h"
#include "kxevalui/typing.h"

namespace {

using kxeval::testing::RegisteredPrograms;

template <class L>
struct ToTypes;
template <class... R>
struct ToTypes<kxeval::testing::ProgramList<R...>> {
    using type = ::testing::Types<R...>;
};

struct ProgramNames {
    template <class R>
    static std::string GetName(int)
    {
        std::string name = kxeval::testing::kRegisteredNames[R::index];
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

// The board list's first USB entry; -1 when it lists none.
int usbEntry(const kxeval::ProgramConstants& c)
{
    for (std::size_t i = 0; i < c.boardList.size(); ++i)
        if (i >= c.boardKinds.size() || c.boardKinds[i] == kxeval::BoardKind::Usb)
            return static_cast<int>(i);
    return -1;
}

template <class R>
class EveryProgram : public kxeval::testing::SimulatedBoard {
protected:
    using Program = typename R::Program;
    using Run = kxeval::testing::Harness<Program>;

    template <class P>
    void runOnTheParallelPort();

    // The program on its board as its user meets it: the USB board connected,
    // or the simulated parallel port.
    std::unique_ptr<Run> start()
    {
        const Program probe;
        const kxeval::ProgramConstants& c = probe.constants();
        usb_ = usbEntry(c);
        portBoard_ = usb_ < 0 ? kxeval::portBoardFor(c) : nullptr;
        chooser_ = kxeval::boardsFor(c, *this->board_, portBoard_.get());
        auto run = std::make_unique<Run>(std::string(), &chooser_, &chooser_);
        if (usb_ >= 0) {
            run->panel().cmbMB->setCurrentIndex(usb_);
            run->panel().ConnectUSB->click();
        }
        return run;
    }
    // The register words that reached the board or the chip on the port.
    std::vector<std::uint32_t> boardWords() const
    {
        std::vector<std::uint32_t> out;
        if (usb_ >= 0) {
            for (const boardsim::CallRecord& c : this->sim_->calls())
                if (c.id == boardsim::kWriteReg && c.args.size() == 4)
                    out.push_back(std::uint32_t{c.args[0]} << 24 | std::uint32_t{c.args[1]} << 16 |
                                  std::uint32_t{c.args[2]} << 8 | c.args[3]);
        } else {
            for (const kx::parport::ChipWord& w : this->port_->chip().words())
                out.push_back(w.value);
        }
        return out;
    }
    void forgetWords()
    {
        this->sim_->clearCalls();
        this->port_->chip().clearRecord();
    }
    // "Update all" writes the words the captions show, in its order.
    void expectUpdateAllWritesTheCaptions(Run& run)
    {
        forgetWords();
        run.panel().cmdUpdateAll->click();
        std::vector<std::uint32_t> shown;
        for (int reg : run.program.constants().updateAllOrder)
            shown.push_back(kxeval::captionWord(run.caption(reg)));
        EXPECT_EQ(boardWords(), shown);
    }

    int usb_ = -1;
    std::unique_ptr<kxeval::ParallelPortBoard> portBoard_;
    kxeval::BoardChooser chooser_;
};

// What the front panel opens windows with: its buttons (not the register
// writes nor Connect), its clickable labels and its menu entries (not the
// File menu's, whose files the typing check below writes).
struct Opener {
    std::string what;
    std::function<void()> open;
};

void collectMenuEntries(const QList<QAction*>& actions, const QMenu* skip, std::vector<Opener>& out)
{
    for (QAction* a : actions) {
        if (!a->isEnabled() || !a->isVisible() || a->isSeparator() || a->menu() == skip)
            continue;
        if (QMenu* sub = a->menu())
            collectMenuEntries(sub->actions(), skip, out);
        else
            out.push_back({"menu " + a->text().toStdString(), [a] { a->trigger(); }});
    }
}

std::vector<Opener> openers(kxeval::EvalMain& m)
{
    std::set<QWidget*> skip = {m.cmdUpdateAll, m.ConnectUSB};
    for (int n = 0; n < 16; ++n)
        skip.insert(m.updateButton(n));
    std::vector<Opener> out;
    for (QPushButton* b : m.findChildren<QPushButton*>())
        if (!skip.count(b) && b->isVisibleTo(&m) && b->isEnabled())
            out.push_back({"button " + b->objectName().toStdString(), [b] { b->click(); }});
    for (QLabel* l : m.findChildren<QLabel*>())
        if (l->metaObject()->indexOfSignal("clicked()") >= 0 && l->isVisibleTo(&m) && l->isEnabled())
            out.push_back({"label " + l->objectName().toStdString(), [l] { QMetaObject::invokeMethod(l, "clicked"); }});
    collectMenuEntries(m.menuBar()->actions(), m.fileMenu, out);
    return out;
}

// The first line where two files differ in value, as "was -> is"; empty when
// they hold the same values (a number may be written in another format: the
// Parts copy some boxes' texts, whose format depends on what set them last).
std::string firstDifference(const std::string& was, const std::string& is)
{
    const auto sameValue = [](const std::string& a, const std::string& b) {
        if (a == b)
            return true;
        const auto ea = a.find('='), eb = b.find('=');
        if (ea == std::string::npos || a.compare(0, ea, b, 0, eb) != 0)
            return false;
        const QString va = QString::fromStdString(a.substr(ea + 1)).trimmed();
        const QString vb = QString::fromStdString(b.substr(eb + 1)).trimmed();
        bool oka = false, okb = false;
        const double da = va.toDouble(&oka), db = vb.toDouble(&okb);
        return oka && okb && da == db;
    };
    std::istringstream a(was), b(is);
    std::string la, lb;
    while (true) {
        const bool ma = static_cast<bool>(std::getline(a, la));
        const bool mb = static_cast<bool>(std::getline(b, lb));
        if (!ma && !mb)
            return {};
        if (ma != mb || !sameValue(la, lb))
            return la + " -> " + lb;
    }
}

// The windows shown besides the front panel.
std::vector<QWidget*> shownWindows(const QWidget* main)
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !w->inherits("QMenu"))
            out.push_back(w);
    return out;
}

// Opens the window `o` opens (if any), lets `use` work each window it
// opened, then closes them with their close box.
void throughWindowsOf(const Opener& o, kxeval::EvalMain& m, const std::function<void(QWidget*)>& use)
{
    const std::vector<QWidget*> before = shownWindows(&m);
    o.open();
    for (QWidget* w : shownWindows(&m))
        if (std::find(before.begin(), before.end(), w) == before.end()) {
            use(w);
            if (w->isVisible())
                w->close();
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The entry boxes of a window that a user can type into.
std::vector<QLineEdit*> entryBoxes(QWidget* window)
{
    std::vector<QLineEdit*> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!e->isReadOnly() && e->isEnabled() && e->isVisibleTo(window) &&
            !qobject_cast<QComboBox*>(e->parentWidget()))
            out.push_back(e);
    return out;
}

// The focus leaves every box and list of the window, as a user tabbing through it.
void leaveEveryEntry(QWidget* window)
{
    for (QComboBox* list : window->findChildren<QComboBox*>())
        if (QLineEdit* e = list->lineEdit())
            emit e->editingFinished();
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        kxeval::testing::leaveBox(e);
}

// Messages of the programs' own design that a keystroke may bring (their
// moment is the keystroke); any other message while typing is a guard's
// refusal that should have waited for the box to be left.
const std::set<std::string>& ownKeystrokeMessages()
{
    static const std::set<std::string> texts = {
        kxeval::kDeviationTooLarge,
        "Desired datrate is too low for the given xtal. Minimum datarate is XTAL/12,240. Please re-adjust.",
        "Clock Recovery Frequency and (32 x Desired Datarate) have more than 3% difference.. Less than 2% "
        "difference is reccomended",
        "Max AFC Range setting is 255",
        "Max AFC Scaling factor setting is 4095",
        "Max AGC Low Threshold setting is 63",
        "Max AGC High Threshold setting is 80",
        "Largest Discrim B/W setting is 600. You will need to manually increase the demod clock to increase the "
        "disrcim b/w. See notes on register 6 in KX8853 Datasheet",
    };
    return texts;
}

template <class R>
template <class P>
void EveryProgram<R>::runOnTheParallelPort()
{
    const P probe;
    const kxeval::ProgramConstants& c = probe.constants();
    const std::unique_ptr<kxeval::ParallelPortBoard> port = kxeval::portBoardFor(c);
    ASSERT_TRUE(port) << "the program lists no board";
    kxeval::BoardChooser chooser = kxeval::boardsFor(c, *this->board_, port.get());
    kx::parport::SimulatedChip& chip = this->port_->chip();
    kxeval::testing::Harness<P> h({}, &chooser, &chooser);
    kxeval::EvalMain& m = h.panel();
    // Start-up claims the port it writes, and writes nothing yet.
    EXPECT_TRUE(port->claimed());
    EXPECT_NE(this->port_->log().find("claim 0x0378"), std::string::npos);
    EXPECT_TRUE(chip.words().empty());

    ASSERT_FALSE(c.updateAllOrder.empty());
    m.cmdUpdateAll->click();
    const bool transmitter = c.portBoard == kxeval::PortBoard::Transmitter;
    std::vector<kx::parport::ChipWord> expected;
    for (int reg : c.updateAllOrder) {
        const std::uint32_t word = kxeval::captionWord(h.caption(reg));
        expected.push_back({transmitter ? 24 : 32, word});
        EXPECT_EQ(transmitter ? chip.transmitterRegister(reg) : chip.transceiverRegister(reg), word) << "R" << reg;
        EXPECT_FALSE(h.pending(reg)) << "R" << reg;
    }
    EXPECT_EQ(chip.words(), expected);
    EXPECT_TRUE(chip.errors().empty());
    EXPECT_TRUE(h.messages.texts().empty());
    m.Exitmenu->trigger();
    EXPECT_EQ(h.ended, 1);
}

TYPED_TEST_SUITE(EveryProgram, typename ToTypes<RegisteredPrograms>::type, ProgramNames);

// A program whose boards are all on the parallel port has no code of its own
// for them: the role base claims the port when its board is chosen, keeps
// Connect USB and CHIP ENABLE off the panel, gives the Help menu its about
// box, and the port is released when the window closes.
// What a program cannot run without it names itself, and the board on its
// port frames words as wide as its chip's.
TYPED_TEST(EveryProgram, NamesWhatItCannotRunWithout)
{
    typename TypeParam::Program probe;
    EXPECT_EQ(kxeval::programFault(probe.constants(), probe.registerModel().shape()), std::nullopt);
}

TYPED_TEST(EveryProgram, APortOnlyProgramClaimsReleasesAndShowsNoUsbControls)
{
    using P = typename TypeParam::Program;
    const P probe;
    const kxeval::ProgramConstants& c = probe.constants();
    if (c.listsBoard(kxeval::BoardKind::Usb))
        GTEST_SKIP() << "the program lists a USB board";
    const std::unique_ptr<kxeval::ParallelPortBoard> port = kxeval::portBoardFor(c);
    ASSERT_TRUE(port) << "the program lists no board";
    kxeval::BoardChooser chooser = kxeval::boardsFor(c, *this->board_, port.get());
    kxeval::testing::Harness<P> h({}, &chooser, &chooser);
    kxeval::EvalMain& m = h.panel();
    EXPECT_TRUE(port->claimed());
    for (QWidget* w : std::initializer_list<QWidget*>{m.ConnectUSB, m.Label50, m.Toggle4})
        EXPECT_FALSE(w->isVisibleTo(&m)) << w->objectName().toStdString();
    EXPECT_FALSE(m.helpMenu->actions().isEmpty());
    m.close();
    EXPECT_FALSE(port->claimed());
    EXPECT_NE(this->port_->log().find("release 0x0378"), std::string::npos);
    EXPECT_EQ(h.ended, 1);
    EXPECT_TRUE(h.messages.texts().empty());
}

TYPED_TEST(EveryProgram, StartsConnectsUpdatesAllAndExits)
{
    using P = typename TypeParam::Program;
    {
        const P probe;
        const auto& kinds = probe.constants().boardKinds;
        bool usbListed = false;
        for (std::size_t i = 0; i < probe.constants().boardList.size(); ++i)
            usbListed = usbListed || i >= kinds.size() || kinds[i] == kxeval::BoardKind::Usb;
        if (!usbListed) {
            this->template runOnTheParallelPort<P>();
            return;
        }
    }
    kxeval::BoardChooser chooser = [this] {
        const P probe;
        return kxeval::boardsFor(probe.constants(), *this->board_);
    }();
    kxeval::testing::Harness<P> h({}, &chooser, &chooser);
    const kxeval::ProgramConstants& c = h.program.constants();
    kxeval::EvalMain& m = h.panel();
    // Nothing reaches the board before the link is opened.
    EXPECT_TRUE(this->sim_->calls().empty());

    int usb = -1;
    for (std::size_t i = 0; i < c.boardList.size() && usb < 0; ++i)
        if (i >= c.boardKinds.size() || c.boardKinds[i] == kxeval::BoardKind::Usb)
            usb = static_cast<int>(i);
    ASSERT_GE(usb, 0) << "the program lists no USB board";
    m.cmbMB->setCurrentIndex(usb);
    ASSERT_TRUE(m.ConnectUSB->isVisibleTo(&m));
    ASSERT_TRUE(m.ConnectUSB->isEnabled());

    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    EXPECT_TRUE(this->sim_->chipSelected());

    ASSERT_FALSE(c.updateAllOrder.empty());
    m.cmdUpdateAll->click();
    for (int reg : c.updateAllOrder) {
        const std::uint32_t word = kxeval::captionWord(h.caption(reg));
        EXPECT_EQ(this->sim_->chipRegister(word & 0xFu), word) << "R" << reg;
        EXPECT_FALSE(h.pending(reg)) << "R" << reg;
    }
    EXPECT_TRUE(h.messages.texts().empty());

    m.Exitmenu->trigger();
    EXPECT_EQ(h.ended, 1);
    EXPECT_FALSE(this->sim_->chipSelected());
}

TYPED_TEST(EveryProgram, WindowsOpenedAndClosedWithNoInputChangeNoWord)
{
    auto run = this->start();
    kxeval::EvalMain& m = run->panel();
    this->forgetWords();
    m.cmdUpdateAll->click();
    const std::vector<std::uint32_t> startUp = this->boardWords();
    ASSERT_FALSE(startUp.empty());
    for (const Opener& o : openers(m)) {
        SCOPED_TRACE(o.what);
        throughWindowsOf(o, m, leaveEveryEntry);
    }
    this->forgetWords();
    m.cmdUpdateAll->click();
    EXPECT_EQ(this->boardWords(), startUp);
}

// A window its return button closed is deleted by the event loop; a program
// whose loop ended first (or a test that runs none) takes the rest apart with
// those windows still there, and their going must not reach parts of the
// program already gone.
TYPED_TEST(EveryProgram, WindowsClosedButNotYetDeletedGoWithTheProgram)
{
    using P = typename TypeParam::Program;
    auto h = std::make_unique<kxeval::testing::Harness<P>>();
    h->settleWhenDestroyed = false;
    kxeval::EvalMain& m = h->panel();
    std::vector<QPointer<QWidget>> closed;
    for (const Opener& o : openers(m)) {
        const std::vector<QWidget*> before = shownWindows(&m);
        o.open();
        for (QWidget* w : shownWindows(&m)) {
            if (std::find(before.begin(), before.end(), w) != before.end())
                continue;
            closed.emplace_back(w);
            auto* form = qobject_cast<kx::forms::Form*>(w);
            if (form && form->cancelButton())
                form->cancelButton()->click();
            else
                w->close();
        }
    }
    const auto waiting = std::count_if(closed.begin(), closed.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
    ASSERT_GT(waiting, 0) << "no closed window waits for the event loop";
    h.reset();
}

TYPED_TEST(EveryProgram, TypedEntriesNeverStopTheUserAndOnlyValuesInEffectAreWritten)
{
    auto run = this->start();
    kxeval::EvalMain& m = run->panel();
    const QStringList entries = {"1", "10", "19.2", "-", "1e40", "0x", QString(300, QLatin1Char('9'))};
    // What reaches the board and the files: the captions, and what every File
    // writer writes (settings, link files), each to a file of its own.
    std::vector<QAction*> writers;
    for (QAction* a : m.fileMenu->actions()) {
        const QString text = a->text().remove(QLatin1Char('&'));
        for (const char* verb : {"Save", "Create", "Modify"})
            if (text.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
                writers.push_back(a);
    }
    const std::string folder = ::testing::TempDir() + "kxeval_every_" + std::to_string(::getpid()) + "_" +
                               kxeval::testing::kRegisteredNames[TypeParam::index];
    std::filesystem::create_directories(folder);
    const auto written = [&] {
        std::vector<std::string> out;
        for (int reg : run->program.constants().assemblyOrder)
            out.push_back("R" + std::to_string(reg) + " " + run->caption(reg));
        for (QAction* a : writers) {
            const std::string file = folder + "/" + a->objectName().toStdString();
            run->forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(file)));
            a->trigger();
            std::ifstream in(file, std::ios::binary);
            out.push_back(a->objectName().toStdString() + ":\n" + std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return out;
    };
    // An entry that left every word as it was leaves every file as it was.
    // `seen` is what was written before; it becomes what is written now.
    std::vector<std::string> seen = written();
    const auto expectFilesFollowWords = [&](const std::string& what) {
        std::vector<std::string> now = written();
        if (std::equal(seen.begin(), seen.end() - static_cast<std::ptrdiff_t>(writers.size()), now.begin()))
            for (std::size_t i = 0; i < now.size(); ++i)
                if (const std::string d = firstDifference(seen[i], now[i]); !d.empty())
                    ADD_FAILURE() << what << " changed no word but changed " << d;
        seen = std::move(now);
    };
    std::vector<std::string> interrupted;
    const auto typeIntoEvery = [&](QWidget* window, bool eachEntry) {
        for (QLineEdit* box : entryBoxes(window)) {
            for (const QString& entry : entries) {
                const std::size_t shown = run->messages.count();
                kxeval::testing::emptyBox(box);
                kxeval::testing::typeInto(box, entry);
                const auto records = run->messages.records();
                for (std::size_t i = shown; i < records.size(); ++i)
                    if (!ownKeystrokeMessages().count(records[i].message.text.toStdString()))
                        interrupted.push_back(box->objectName().toStdString() + " \"" + entry.left(12).toStdString() +
                                              "\": " + records[i].message.text.toStdString());
                kxeval::testing::leaveBox(box);
                EXPECT_FALSE(kxeval::entryMarked(box)) << box->objectName().toStdString();
                if (eachEntry)
                    expectFilesFollowWords(box->objectName().toStdString() + " \"" + entry.left(12).toStdString() +
                                           "\"");
            }
        }
    };
    // The front panel's boxes one entry at a time; a window's (modal: the
    // File menu waits until it is closed) all at once, compared once closed.
    typeIntoEvery(&m, true);
    for (const Opener& o : openers(m)) {
        SCOPED_TRACE(o.what);
        throughWindowsOf(o, m, [&](QWidget* w) { typeIntoEvery(w, false); });
        expectFilesFollowWords(o.what);
    }
    EXPECT_EQ(interrupted, std::vector<std::string>{});
    this->expectUpdateAllWritesTheCaptions(*run);
    std::filesystem::remove_all(folder);
}

// ---- settings file round trip -------------------------------------------
// A settings file saved right after start-up brings the start-up back: every
// captioned register word, and every front-panel control the file covers.
// Which controls a file covers is found by changing each one and saving
// again; a program without a settings file is skipped.

// What a control shows, by its window and name.
using ControlStates = std::map<std::string, std::string>;

std::string controlKey(const QWidget* w) { return (w->window()->objectName() + "/" + w->objectName()).toStdString(); }

// The front panel's named controls the user can change.
std::vector<QWidget*> panelControls(QWidget& panel)
{
    std::vector<QWidget*> out;
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        if (w->window() != &panel || w->objectName().isEmpty() || !w->isVisibleTo(&panel) || !w->isEnabled())
            continue;
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w) ||
            (button && button->isCheckable()))
            out.push_back(w);
    }
    return out;
}

std::string controlState(const QWidget* w)
{
    if (auto* list = qobject_cast<const QComboBox*>(w))
        return std::to_string(list->currentIndex()) + " \"" + list->currentText().toStdString() + "\"";
    if (auto* bar = qobject_cast<const QAbstractSlider*>(w))
        return std::to_string(bar->value());
    if (auto* box = qobject_cast<const QLineEdit*>(w))
        return box->text().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isChecked() ? "on" : "off";
    return {};
}

ControlStates controlStates(QWidget& panel)
{
    ControlStates states;
    for (QWidget* w : panelControls(panel))
        states[controlKey(w)] = controlState(w);
    return states;
}

// Changes a control as the user would; false when it has no other state to take.
bool changeControl(QWidget* w)
{
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        const int shown = list->currentIndex() >= 0 ? list->currentIndex() : list->findText(list->currentText());
        for (int i = 0; i < list->count(); ++i)
            if (i != shown) {
                list->setCurrentIndex(i);
                return true;
            }
        return false;
    }
    if (auto* bar = qobject_cast<QAbstractSlider*>(w)) {
        if (bar->maximum() == bar->minimum())
            return false;
        bar->setValue(bar->value() == bar->minimum() ? bar->minimum() + 1 : bar->minimum());
        return true;
    }
    if (auto* option = qobject_cast<QRadioButton*>(w)) {
        if (option->isChecked())
            return false;
        option->setChecked(true);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setChecked(!button->isChecked());
        return true;
    }
    // Text boxes take numbers whose meaning is the program's: left as they are.
    return false;
}

std::vector<std::uint32_t> captionedWords(const kxeval::ProgramConstants& c,
                                          const std::function<std::string(int)>& caption)
{
    std::vector<std::uint32_t> words;
    for (const kxeval::RegisterRow& row : c.registers)
        words.push_back(kxeval::captionWord(caption(row.reg)));
    return words;
}

QByteArray fileBytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TYPED_TEST(EveryProgram, SettingsSavedAtStartUpBringTheStartUpBack)
{
    using P = typename TypeParam::Program;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string saved = dir.filePath(QStringLiteral("start-up.txt")).toStdString();
    const std::string probe = dir.filePath(QStringLiteral("probe.txt")).toStdString();

    kxeval::testing::Harness<P> h;
    QWidget& m = h.panel();
    // A list that shows one of its entries has that entry selected, so what a
    // file saves of it is what it shows.
    for (QComboBox* list : m.findChildren<QComboBox*>())
        if (list->currentIndex() < 0) {
            const QString shown = list->isEditable() ? list->currentText() : list->placeholderText();
            EXPECT_LT(list->findText(shown), 0)
                << controlKey(list) << " shows \"" << shown.toStdString() << "\" with no entry selected";
        }

    h.program.exportSettings(saved);
    if (!QFile::exists(QString::fromStdString(saved)))
        GTEST_SKIP() << "the program keeps no settings file";
    const std::vector<std::uint32_t> startWords =
        captionedWords(h.program.constants(), [&h](int reg) { return h.caption(reg); });
    const ControlStates startStates = controlStates(m);

    // The front-panel controls the file covers: a change of one changes what
    // is saved.
    std::vector<std::string> covered;
    {
        kxeval::testing::Harness<P> prober;
        prober.program.exportSettings(probe);
        QByteArray before = fileBytes(probe);
        for (QWidget* w : panelControls(prober.panel())) {
            if (w->objectName() == QLatin1String("cmbMB") || !changeControl(w))
                continue;
            prober.program.exportSettings(probe);
            const QByteArray after = fileBytes(probe);
            if (after != before)
                covered.push_back(controlKey(w));
            before = after;
        }
    }
    ASSERT_FALSE(covered.empty()) << "no front-panel control reaches the settings file";

    for (QWidget* w : panelControls(m))
        if (std::find(covered.begin(), covered.end(), controlKey(w)) != covered.end())
            changeControl(w);
    h.messages.clear();
    h.program.importSettings(saved);

    EXPECT_EQ(captionedWords(h.program.constants(), [&h](int reg) { return h.caption(reg); }), startWords);
    const ControlStates loaded = controlStates(m);
    for (const std::string& key : covered) {
        const auto was = startStates.find(key);
        const auto now = loaded.find(key);
        ASSERT_NE(was, startStates.end()) << key;
        ASSERT_NE(now, loaded.end()) << key << " is gone after loading";
        EXPECT_EQ(now->second, was->second) << key;
    }
    EXPECT_TRUE(h.messages.texts().empty()) << h.messages.texts().front().toStdString();
}
// File > Get Settings on what is no settings file: a FIFO (no writer: the
// import must not wait for one), a device, a folder say what the file is, as a
// refused save does; a missing or empty file is a file of another version.
TYPED_TEST(EveryProgram, GetSettingsSaysWhyWhatIsNoFileCannotBeRead)
{
    using P = typename TypeParam::Program;
    kxeval::testing::Harness<P> h;
    kxeval::EvalMain& m = h.panel();
    auto* open = m.findChild<QAction*>(QStringLiteral("mnuOpen"));
    if (!open)
        GTEST_SKIP() << "the program reads no settings file";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = std::filesystem::canonical(dir.path().toStdString()).string();
    const std::string fifo = folder + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = folder + "/empty.txt";
    std::ofstream(empty).close();
    const std::string version = kxeval::importVersionRefusal().text;
    const auto unreadable = [](const std::string& path) {
        return "The file \"" + path + "\" could not be read: " + path + " is not a regular file. Nothing was changed.";
    };
    const std::pair<std::string, std::string> cases[] = {
        {fifo, unreadable(fifo)},
        {"/dev/zero", unreadable("/dev/zero")},
        {folder, unreadable(folder)},
        {folder + "/missing.txt", version},
        {empty, version},
    };
    const std::vector<std::uint32_t> words =
        captionedWords(h.program.constants(), [&h](int reg) { return h.caption(reg); });
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        h.messages.clear();
        h.forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(path)));
        open->trigger();
        ASSERT_EQ(h.messages.count(), 1u);
        EXPECT_EQ(h.messages.last().text.toStdString(), text);
        EXPECT_EQ(captionedWords(h.program.constants(), [&h](int reg) { return h.caption(reg); }), words);
    }
}

// ===================================================================== keyboard
// Every control that does something on the front panel -- opens a window or
// writes a word -- is reached by Tab from the panel; every button or label
// that opens a window opens it by Space, and Escape closes that window again.

// Whether a handler is connected to a control's signal (Qt keeps this protected).
struct SignalProbe : QObject {
    template <class Signal>
    static bool connected(const QObject* o, Signal signal)
    {
        return (o->*(&SignalProbe::isSignalConnected))(QMetaMethod::fromSignal(signal));
    }
};

// A control a user works, with a handler of the program behind it; a part of
// another control (a list's text box) is that control's.
bool operatedControl(QWidget* w)
{
    for (QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up))
            return false;
    using P = SignalProbe;
    if (auto* t = qobject_cast<kx::forms::Toggle*>(w))
        return P::connected(t, &kx::forms::Toggle::Toggled);
    if (auto* sel = qobject_cast<kx::forms::Selector*>(w))
        return P::connected(sel, &kx::forms::Selector::Turned);
    if (auto* l = qobject_cast<kx::forms::ClickLabel*>(w))
        return P::connected(l, &kx::forms::ClickLabel::clicked);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return P::connected(b, &QAbstractButton::clicked) || P::connected(b, &QAbstractButton::toggled);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return P::connected(c, &QComboBox::currentIndexChanged) || P::connected(c, &QComboBox::activated) ||
               P::connected(c, &QComboBox::editTextChanged);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly() && (P::connected(e, &QLineEdit::textChanged) ||
                                    P::connected(e, &QLineEdit::editingFinished) ||
                                    P::connected(e, &QLineEdit::returnPressed));
    if (auto* bar = qobject_cast<QAbstractSlider*>(w))
        return P::connected(bar, &QAbstractSlider::valueChanged);
    return false;
}

QString describe(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    return QStringLiteral("%1 \"%2\" (%3)").arg(w->objectName(), text, QString::fromLatin1(w->metaObject()->className()));
}

QSet<QWidget*> shownTopLevels()
{
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

TYPED_TEST(EveryProgram, KeyboardReachesEveryControlAndEscapeClosesWhatItOpens)
{
    using P = typename TypeParam::Program;
    kxeval::testing::Harness<P> h;
    h.forms.fileDialog().setChooser([](const kx::forms::CommonDialog::Request&) {
        return std::optional<kx::forms::CommonDialog::Choice>();  // the user cancels
    });
    kxeval::EvalMain& m = h.panel();
    ASSERT_TRUE(kx::forms::test::showActive(m));

    // Every control with a handler takes the focus by Tab, shown or not.
    QList<QWidget*> controls;
    for (QWidget* w : m.findChildren<QWidget*>())
        if (w->window() == &m && operatedControl(w))
            controls << w;
    ASSERT_FALSE(controls.isEmpty());
    // Tab stops at one option of a group (Qt moves the stop to the selected
    // one); the arrow keys move within the group.
    const auto groupOf = [](QWidget* w) {
        QList<QWidget*> group{w};
        if (auto* option = qobject_cast<QRadioButton*>(w); option && option->autoExclusive()) {
            group.clear();
            for (auto* other : option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (other->autoExclusive())
                    group << other;
        }
        return group;
    };
    for (QWidget* w : controls) {
        bool tabStop = false;
        for (QWidget* member : groupOf(w))
            tabStop = tabStop || (member->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(tabStop) << qPrintable(describe(w)) << " takes no focus by Tab";
    }
    // A frame that a later choice shows is shown; a control hidden by the
    // program's state stays hidden.
    for (QWidget* w : controls)
        for (QWidget* up = w->parentWidget(); up && up != &m; up = up->parentWidget())
            if (qobject_cast<QGroupBox*>(up))
                up->show();
    QList<QWidget*> shown;
    for (QWidget* w : controls)
        if (w->isVisible() && w->isEnabled())
            shown << w;
    ASSERT_FALSE(shown.isEmpty());

    // Tab from the first control around the panel and back.
    QWidget* first = shown.front();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first) << qPrintable(describe(first)) << " takes no focus";
    QSet<QWidget*> reached;
    for (QWidget* at = first; at && !reached.contains(at) && reached.size() < 1000;) {
        reached.insert(at);
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
    }
    for (QWidget* w : shown) {
        bool groupReached = false;
        for (QWidget* member : groupOf(w))
            groupReached = groupReached || reached.contains(member);
        EXPECT_TRUE(groupReached) << qPrintable(describe(w)) << " cannot be reached by Tab";
    }

    // Space on each button and label (it has the focus, as Tab left it); a
    // window it opens closes again by Escape.
    for (QWidget* w : shown) {
        if (!qobject_cast<QPushButton*>(w) && !qobject_cast<kx::forms::ClickLabel*>(w))
            continue;
        if (!w->isVisible() || !w->isEnabled())
            continue;  // the program hid or disabled it meanwhile
        QApplication::setActiveWindow(&m);
        w->setFocus(Qt::TabFocusReason);
        const QSet<QWidget*> before = shownTopLevels();
        QTest::keyClick(w, Qt::Key_Space);
        for (QWidget* top : shownTopLevels() - before) {
            auto* form = qobject_cast<kx::forms::Form*>(top);
            if (!form)
                continue;
            const QPointer<kx::forms::Form> window(form);
            // A window with a way back names it, so Escape runs its handler
            // rather than a bare close: Cancel where there is one.
            QAbstractButton* way = nullptr;
            for (auto* b : form->findChildren<QPushButton*>()) {
                const QString t = b->text().simplified();
                if (b->isVisibleTo(form) && (t.contains(QLatin1String("Return"), Qt::CaseInsensitive) ||
                                             t == QLatin1String("OK") || t == QLatin1String("Cancel")))
                    if (!way || t == QLatin1String("Cancel"))
                        way = b;
            }
            if (way) {
                EXPECT_EQ(form->cancelButton(), way)
                    << qPrintable(form->windowTitle()) << ": Escape does not press " << qPrintable(describe(way));
            }
            QWidget* target = form->focusWidget() ? form->focusWidget() : form;
            QTest::keyClick(target, Qt::Key_Escape);
            EXPECT_TRUE(!window || !window->isVisible())
                << "Escape leaves " << qPrintable(form->windowTitle()) << " open (opened by "
                << qPrintable(describe(w)) << ")";
            if (window && window->isVisible())
                window->unload();
            kxeval::testing::Harness<P>::settle();
        }
    }
}
// ================================================================= keyboard end

// ---- nothing built to be hidden --------------------------------------------
// A front panel is built of what its program has: a part another program has
// is not built and then hidden. So every control or frame hidden right after
// start-up is hidden by a state of the program that a choice on the panel
// changes back (a modulation, a board), and a choice shows it again. The
// board list, Connect USB and CHIP ENABLE belong to a board chooser with a USB
// board: a program whose only board is the port never shows them.

// The panel's widgets hidden in their own right (not by a hidden frame around
// them); the parts Qt builds inside a control are the control's.
QSet<QWidget*> hiddenParts(QWidget& panel)
{
    const auto insideAControl = [&panel](const QWidget* w) {
        for (const QWidget* up = w->parentWidget(); up && up != &panel; up = up->parentWidget())
            if (qobject_cast<const QAbstractSlider*>(up) || qobject_cast<const QComboBox*>(up) ||
                qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QLineEdit*>(up))
                return true;
        return false;
    };
    QSet<QWidget*> out;
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        if (w->window() != &panel || w->objectName().startsWith(QLatin1String("qt_")) || insideAControl(w))
            continue;
        QWidget* parent = w->parentWidget();
        if (!w->isVisibleTo(&panel) && (parent == &panel || parent->isVisibleTo(&panel)))
            out.insert(w);
    }
    return out;
}

TYPED_TEST(EveryProgram, EveryPartHiddenAtStartUpIsShownByAChoiceOnThePanel)
{
    auto run = this->start();
    kxeval::EvalMain& m = run->panel();
    QSet<QWidget*> hidden = hiddenParts(m);
    if (this->usb_ < 0)
        for (QWidget* w : {static_cast<QWidget*>(m.ConnectUSB), static_cast<QWidget*>(m.Label50),
                           static_cast<QWidget*>(m.Toggle4), m.cmbMB->parentWidget()})
            hidden.remove(w);
    // Every entry of every list and every option the user can choose, twice
    // round (a choice may enable another list); a window a choice opens is
    // closed again.
    const auto seeShown = [&] {
        for (auto it = hidden.begin(); it != hidden.end();)
            it = (*it)->isVisibleTo(&m) ? hidden.erase(it) : std::next(it);
    };
    for (int round = 0; round < 2 && !hidden.isEmpty(); ++round) {
        for (QComboBox* list : m.findChildren<QComboBox*>()) {
            for (int i = 0; i < list->count(); ++i) {
                if (!list->isVisibleTo(&m) || !list->isEnabled())
                    break;
                throughWindowsOf({"", [list, i] { list->setCurrentIndex(i); }}, m, [](QWidget*) {});
                seeShown();
            }
        }
        for (QRadioButton* option : m.findChildren<QRadioButton*>())
            if (option->isVisibleTo(&m) && option->isEnabled()) {
                throughWindowsOf({"", [option] { option->click(); }}, m, [](QWidget*) {});
                seeShown();
            }
    }
    QStringList never;
    for (QWidget* w : hidden)
        never << describe(w);
    never.sort();
    EXPECT_TRUE(never.isEmpty()) << "hidden at start-up and shown by no choice: "
                                 << qPrintable(never.join(QStringLiteral(", ")));
}

}  // namespace
