// Every control within reach of the keyboard: scroll bars take the focus and
// step by key as a release does, clickable labels take the focus and open by
// key, and Tab follows the layout.
#include "kx/forms/clicklabel.h"
#include "kx/forms/active_window.h"
#include "kx/forms/controls.h"
#include "kx/forms/taborder.h"
#include "kx/forms/toggle.h"
#include "qtapp.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Names in failure messages as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace kx::forms;

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { test::app(); }
    void TearDown() override { test::settle(); }

    // Shows the window and makes it the active one, as a user's window is.
    static void activate(QWidget &window)
    {
        ASSERT_TRUE(test::showActive(window));
    }

    // The names of the controls Tab visits from `from` until it comes back.
    static QStringList tabWalk(QWidget *from)
    {
        QStringList seen;
        from->setFocus(Qt::TabFocusReason);
        QWidget *at = QApplication::focusWidget();
        for (int i = 0; i < 100 && at; ++i) {
            seen << at->objectName();
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            if (at == from)
                break;
        }
        return seen;
    }
};

TEST_F(KeyboardTest, ScrollBarTakesTheFocusAndEachKeyStepRunsTheHandlerOnce)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QLineEdit(&window);
    box->setObjectName("box");
    auto *bar = new QScrollBar(Qt::Horizontal, &window);
    bar->setObjectName("bar");
    bar->setRange(0, 63);
    bar->setPageStep(8);
    bar->setValue(20);
    layout->addWidget(box);
    layout->addWidget(bar);
    std::vector<int> runs;  // the value each handler run saw
    onChange(bar, [&] { runs.push_back(bar->value()); });
    activate(window);

    box->setFocus();
    const QImage unfocused = bar->grab().toImage();
    EXPECT_EQ(tabWalk(box), (QStringList{"box", "bar"}));
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_NE(bar->grab().toImage(), unfocused) << "focus is not shown";
    struct Step {
        Qt::Key key;
        int value;  // -1: at the end already, the handler does not run
    };
    const Step steps[] = {
        {Qt::Key_Right, 21}, {Qt::Key_Left, 20}, {Qt::Key_PageDown, 28}, {Qt::Key_PageUp, 20},
        {Qt::Key_End, 63},   {Qt::Key_Right, -1}, {Qt::Key_Home, 0},     {Qt::Key_Left, -1},
    };
    std::vector<int> expected;
    for (const Step &s : steps) {
        QTest::keyClick(bar, s.key);
        if (s.value >= 0)
            expected.push_back(s.value);
        EXPECT_EQ(runs, expected) << "after key " << s.key;
    }
    // A held key steps as a run of releases, one handler run per step.
    runs.clear();
    for (int i = 0; i < 3; ++i)
        QTest::sendKeyEvent(QTest::KeyAction::Press, bar, Qt::Key_Right, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Release, bar, Qt::Key_Right, QString(), Qt::NoModifier);
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3}));

    // A click on the bar takes the focus too.
    box->setFocus();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    EXPECT_TRUE(bar->hasFocus());
}

TEST_F(KeyboardTest, ClickLabelTakesTheFocusShowsItAndOpensBySpaceOrEnter)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton("Synth", &window);
    button->setObjectName("button");
    auto *label = new ClickLabel("869.500 MHz", &window);
    label->setObjectName("label");
    layout->addWidget(button);
    layout->addWidget(label);
    int opened = 0;
    QObject::connect(label, &ClickLabel::clicked, [&] { ++opened; });
    activate(window);

    button->setFocus();
    const QImage unfocused = label->grab().toImage();
    EXPECT_EQ(tabWalk(button), (QStringList{"button", "label"}));
    label->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(label->hasFocus());
    EXPECT_NE(label->grab().toImage(), unfocused) << "focus is not shown";

    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Press presses[] = {
        {Qt::Key_Space, Qt::NoModifier, true},     {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true}, {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_Space, Qt::ControlModifier, false},
    };
    int expected = 0;
    for (const Press &p : presses) {
        QTest::keyClick(label, p.key, p.modifiers);
        expected += p.opens ? 1 : 0;
        EXPECT_EQ(opened, expected) << "key " << p.key;
    }
    // A held key opens once, not again behind the window it opened.
    QTest::sendKeyEvent(QTest::KeyAction::Press, label, Qt::Key_Space, QString(" "), Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(label, &repeat);
    EXPECT_EQ(opened, expected + 1);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(opened, expected + 2);
}

// Two columns of frames and a frame across both below them, beside a column
// of loose controls; made in an order unlike the layout, with a hidden frame.
TEST_F(KeyboardTest, TabFollowsTheLayoutNotTheOrderTheControlsWereMade)
{
    QWidget window;
    auto make = [](auto *w, const char *name) {
        w->setObjectName(name);
        return w;
    };
    // Made first, shown right of the frames.
    auto *update = make(new QPushButton("Update All"), "update");
    auto *readback = make(new QPushButton("Readback"), "readback");
    auto *chip = make(new Toggle, "chip");

    auto *pa = new QGroupBox("PA");
    auto *paGrid = new QGridLayout(pa);
    auto *paBar = new QScrollBar(Qt::Horizontal);
    onChange(paBar, [] {});
    paGrid->addWidget(new QLabel("Setting"), 0, 0, 1, 3);
    paGrid->addWidget(make(new QPushButton("Ramp"), "ramp"), 2, 0, 1, 3);
    paGrid->addWidget(make(paBar, "paBar"), 1, 1);

    auto *mode = new QGroupBox("Mode");
    auto *modeGrid = new QGridLayout(mode);
    // An option group: Tab stops at the selected option, wherever it is.
    auto *options = new QHBoxLayout;
    auto *optTx = make(new QRadioButton("Tx"), "optTx");
    auto *optRx = make(new QRadioButton("Rx"), "optRx");
    options->addWidget(optRx);
    options->addWidget(optTx);
    modeGrid->addLayout(options, 9, 0);
    modeGrid->addWidget(make(new QComboBox, "vco"), 1, 1);
    modeGrid->addWidget(make(new QComboBox, "interface"), 0, 1);
    modeGrid->addWidget(new QLabel("VCO"), 1, 0);

    auto *pll = new QGroupBox("PLL");
    auto *pllGrid = new QGridLayout(pll);
    pllGrid->addWidget(make(new ClickLabel("869.5"), "vcofreq"), 0, 1);
    pllGrid->addWidget(make(new QPushButton("Synth"), "synth"), 1, 0);
    pllGrid->addWidget(make(new QLineEdit, "icp"), 1, 1);

    auto *mod = new QGroupBox("Modulation");
    auto *modGrid = new QGridLayout(mod);
    modGrid->addWidget(make(new QLineEdit, "datarate"), 1, 1);
    modGrid->addWidget(make(new QLineEdit, "deviation"), 0, 1);
    mod->hide();  // shown by a later choice: its place is kept

    auto *adv = new QGroupBox("Advanced");
    auto *advRow = new QHBoxLayout(adv);
    advRow->addWidget(make(new QPushButton("AFC"), "afc"));
    advRow->addWidget(make(new QPushButton("AGC"), "agc"));

    auto *frames = new QGridLayout;
    frames->addWidget(adv, 2, 0, 1, 2);
    frames->addWidget(pa, 1, 1);
    frames->addWidget(mod, 0, 1);
    frames->addWidget(pll, 1, 0);
    frames->addWidget(mode, 0, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(chip);
    right->addWidget(readback);
    right->addWidget(update);
    auto *top = new QHBoxLayout(&window);
    top->addLayout(frames);
    top->addLayout(right);
    auto *spare = make(new QPushButton("spare", &window), "spare");  // in no layout
    spare->hide();

    optRx->setChecked(true);
    // As Qt leaves an option that is not selected once the group had the focus.
    optTx->setFocusPolicy(Qt::ClickFocus);
    const QStringList expected = {"interface", "vco",    "optRx",  "optTx",    "vcofreq", "synth",
                                  "icp",       "deviation", "datarate", "paBar", "ramp",    "afc",
                                  "agc",       "chip",   "readback", "update", "spare"};
    QStringList order;
    for (QWidget *w : readingOrder(&window))
        order << w->objectName();
    EXPECT_EQ(order, expected);

    orderTabsByLayout(&window);
    activate(window);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "interface") << "Tab starts elsewhere";
    QStringList shown = expected;
    shown.removeAll("deviation");
    shown.removeAll("datarate");
    shown.removeAll("spare");
    QStringList withRx = shown, withTx = shown;
    withRx.removeAll("optTx");
    withTx.removeAll("optRx");
    EXPECT_EQ(tabWalk(window.findChild<QWidget *>("interface")), withRx);
    QTest::mouseClick(optTx, Qt::LeftButton);
    ASSERT_TRUE(optTx->isChecked());
    EXPECT_EQ(tabWalk(window.findChild<QWidget *>("interface")), withTx);
    mod->show();
    QStringList all = expected;
    all.removeAll("optRx");
    EXPECT_EQ(tabWalk(window.findChild<QWidget *>("interface")).mid(0, 8), all.mid(0, 8));
}

}  // namespace
