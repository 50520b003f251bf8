/*
 * Drives each kind of form control from code and by simulated user input, and counts how often the
 * handler given to onChange runs. The common rule is one run for each change of value and none for
 * setting the same value again. Three kinds bend it: a combo box also runs for a pick of the entry
 * already chosen, an option button runs only when it becomes selected, and a scroll bar waits for
 * the end of a drag. The last tests cover the captions, angles, keys and size hints of Selector
 * and Toggle.
 */
#include "kx/forms/controls.h"
#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"
#include "qtapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace kx::forms;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // Qt widgets cannot be built before the application object exists, so test::app() runs ahead
    // of every test body.
    void SetUp() override { test::app(); }
};

// One control kind: how to make it, connect its handler with onChange, and set two
// different values from code.
struct Kind {
    const char *name;
    // The new control is a child of parent, which deletes it.
    std::function<QWidget *(QWidget *parent, Handler)> make;
    // setA must differ from the value a new control starts with, and setB from setA, or the run
    // counts in the table test would not rise.
    std::function<void(QWidget *)> setA, setB;
};

// An unchecked cast: it holds because each setter gets only the widget made by its own row.
template <class C>
C *as(QWidget *w) { return static_cast<C *>(w); }

const Kind kinds[] = {
    {"text box",
     [](QWidget *p, Handler h) { auto *w = new QLineEdit(p); onChange(w, h); return w; },
     [](QWidget *w) { as<QLineEdit>(w)->setText("869.5"); },
     [](QWidget *w) { as<QLineEdit>(w)->setText("433.92"); }},
    {"combo box",
     [](QWidget *p, Handler h) {
         auto *w = new QComboBox(p);
         onChange(w, h);
         // Filled after the handler is connected, so the test also proves that filling runs
         // nothing.
         fillList(w, {"12kHz", "18kHz", "25kHz"});
         return w;
     },
     [](QWidget *w) { as<QComboBox>(w)->setCurrentIndex(1); },
     [](QWidget *w) { as<QComboBox>(w)->setCurrentIndex(2); }},
    {"check box",
     [](QWidget *p, Handler h) { auto *w = new QCheckBox(p); onChange(w, h); return w; },
     [](QWidget *w) { as<QCheckBox>(w)->setChecked(true); },
     [](QWidget *w) { as<QCheckBox>(w)->setChecked(false); }},
    {"scroll bar",
     [](QWidget *p, Handler h) {
         auto *w = new QScrollBar(Qt::Horizontal, p);
         // The range comes first: it has to contain the 48 and 46 set below, and must not count as
         // a change.
         w->setRange(0, 63);
         onChange(w, h);
         return w;
     },
     [](QWidget *w) { as<QScrollBar>(w)->setValue(48); },
     [](QWidget *w) { as<QScrollBar>(w)->setValue(46); }},
    {"toggle",
     [](QWidget *p, Handler h) { auto *w = new Toggle(p); onChange(w, h); return w; },
     [](QWidget *w) { as<Toggle>(w)->setValue(true); },
     [](QWidget *w) { as<Toggle>(w)->setValue(false); }},
    {"selector",
     [](QWidget *p, Handler h) {
         auto *w = new Selector(p);
         // Sixteen positions make 15, used by setB, the last valid value.
         w->setPositionCount(16);
         onChange(w, h);
         return w;
     },
     [](QWidget *w) { as<Selector>(w)->setValue(1); },
     [](QWidget *w) { as<Selector>(w)->setValue(15); }},
};

// A pick that moves the selection: Qt changes the index, then reports the
// pick in the same call.
void userPick(QComboBox &list, int i)
{
    // When i is already the current index this emits nothing, and activated is the only sign of
    // the pick.
    list.setCurrentIndex(i);
    emit list.activated(i);
}

TEST_F(ControlsTest, SettingAValueFromCodeRunsTheHandlerOnlyWhenItChanges)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        QWidget form;
        int runs = 0;
        // The form is new in each round, so every kind starts with a fresh control and a count of
        // 0.
        QWidget *c = k.make(&form, [&] { ++runs; });
        EXPECT_EQ(runs, 0);  // filling and creating run nothing
        k.setA(c);
        EXPECT_EQ(runs, 1);
        k.setA(c);  // the same value again
        EXPECT_EQ(runs, 1);
        k.setB(c);
        EXPECT_EQ(runs, 2);
        // Going back to an earlier value is a change too: the comparison is with the current
        // value, not with values seen before.
        k.setA(c);
        EXPECT_EQ(runs, 3);
    }
}

TEST_F(ControlsTest, FilledListHasNoSelectionAndRunsNoHandler)
{
    QComboBox list;
    int runs = 0;
    onChange(&list, [&] { ++runs; });
    fillList(&list, {"2FSK", "GFSK"});
    // A plain QComboBox selects its first entry when an empty list is filled, so fillList has to
    // put the index back to -1.
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(runs, 0);
    list.setCurrentIndex(0);  // the first item is a change from "no selection"
    EXPECT_EQ(runs, 1);
    fillList(&list, {"Off", "On"});  // refilling clears the selection silently
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(runs, 1);
    list.setCurrentIndex(-1);
    EXPECT_EQ(runs, 1);
}

TEST_F(ControlsTest, AUserPickRunsTheHandlerOnceAlsoForTheChosenEntry)
{
    QComboBox list;
    int runs = 0;
    onChange(&list, [&] { ++runs; });
    fillList(&list, {"Parallel", "USB"});
    auto pick = [&list](int i) { userPick(list, i); };
    // Both signals arrive here, the index change and then activated, yet they must count as one
    // run.
    pick(1);
    EXPECT_EQ(runs, 1);
    // The event loop turns between two real picks, so the next activated must count as a new pick
    // and not as the tail of the last one.
    QCoreApplication::processEvents();
    pick(1);  // the entry already chosen: only the pick is reported
    EXPECT_EQ(runs, 2);
    pick(0);
    EXPECT_EQ(runs, 3);
    // A change from code has no activated after it. It must leave nothing behind that would
    // swallow the pick below, where activated comes alone and has to bring the count to 5.
    list.setCurrentIndex(1);  // from code
    EXPECT_EQ(runs, 4);
    QCoreApplication::processEvents();
    pick(1);  // a later pick of what code chose
    EXPECT_EQ(runs, 5);
}

TEST_F(ControlsTest, APickWhoseHandlerOpensAModalWindowRunsItOnce)
{
    // A modal window runs the event loop inside the handler; the pick's
    // `activated`, which Qt emits after the handler returns, is still the same pick.
    QComboBox list;
    int runs = 0;
    onChange(&list, [&] {
        ++runs;
        // Anything queued to tell the two signals of a pick apart would be delivered here, before
        // activated arrives, so onChange cannot rely on the event loop alone to mark the end of a
        // pick.
        QCoreApplication::processEvents();
    });
    fillList(&list, {"FSK", "GFSK", "ASK"});
    auto pick = [&list](int i) { userPick(list, i); };
    pick(1);
    EXPECT_EQ(runs, 1);
    QCoreApplication::processEvents();
    pick(1);  // the entry already chosen
    EXPECT_EQ(runs, 2);
    pick(2);
    EXPECT_EQ(runs, 3);
    // The handler turns the loop during this change too, with no activated to follow; the later
    // pick of entry 0 must still count.
    list.setCurrentIndex(0);  // from code, then the event loop
    EXPECT_EQ(runs, 4);
    QCoreApplication::processEvents();
    pick(0);
    EXPECT_EQ(runs, 5);
}

TEST_F(ControlsTest, OptionButtonsRunTheirHandlerWhenSelectedAndGroupsCanBeCleared)
{
    QGroupBox frame;
    auto *layout = new QVBoxLayout(&frame);
    auto *optRx = new QRadioButton("Rx", &frame);
    auto *optTx = new QRadioButton("Tx", &frame);
    layout->addWidget(optRx);
    layout->addWidget(optTx);
    int rx = 0, tx = 0;
    onChange(optRx, [&] { ++rx; });
    onChange(optTx, [&] { ++tx; });

    optRx->setChecked(true);
    EXPECT_EQ(std::pair(rx, tx), std::pair(1, 0));
    optTx->setChecked(true);  // deselects Rx: only Tx's handler runs
    EXPECT_EQ(std::pair(rx, tx), std::pair(1, 1));
    optTx->setChecked(true);
    EXPECT_EQ(std::pair(rx, tx), std::pair(1, 1));

    // Qt refuses to uncheck the selected button of an auto-exclusive group, so clearing needs more
    // than setChecked(false). The counts must stay at 1 and 1, as no option became selected.
    clearOptions(&frame);  // a group with nothing selected is a real state
    EXPECT_FALSE(optRx->isChecked());
    EXPECT_FALSE(optTx->isChecked());
    EXPECT_EQ(std::pair(rx, tx), std::pair(1, 1));
    optTx->setChecked(true);
    EXPECT_EQ(std::pair(rx, tx), std::pair(1, 2));
    EXPECT_TRUE(optTx->autoExclusive());  // still one group
    // Proves by behaviour that the group is exclusive again: selecting Rx deselects Tx.
    optRx->setChecked(true);
    EXPECT_FALSE(optTx->isChecked());
}

TEST_F(ControlsTest, UserClicksRunTheSameHandlers)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *opt = new QRadioButton("Rx", &form);
    auto *check = new QCheckBox("AFC", &form);
    auto *toggle = new Toggle(&form);
    for (QWidget *w : std::initializer_list<QWidget *>{opt, check, toggle})
        layout->addWidget(w);
    int o = 0, c = 0, t = 0;
    onChange(opt, [&] { ++o; });
    onChange(check, [&] { ++c; });
    onChange(toggle, [&] { ++t; });
    // Showing the form makes the layout place the controls, so that each click lands on its own
    // widget.
    form.show();

    QTest::mouseClick(opt, Qt::LeftButton);
    QTest::mouseClick(opt, Qt::LeftButton);  // already selected: no change
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(o, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(t, 1);
    EXPECT_TRUE(toggle->value());
    toggle->setFocus();
    // The key goes through QAbstractButton's own handling and ends in the same change as a click:
    // the value returns to false and the count reaches 2.
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->value());
    EXPECT_EQ(t, 2);
}

TEST_F(ControlsTest, ScrollBarRunsItsHandlerOnReleaseNotWhileDragged)
{
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 63);
    // -1 lies outside the range 0 to 63, so seen shows whether the handler ran at all.
    int runs = 0, seen = -1;
    onChange(&bar, [&] { ++runs; seen = bar.value(); });
    bar.setSliderDown(true);
    bar.setSliderPosition(10);
    bar.setSliderPosition(20);
    EXPECT_EQ(runs, 0);
    // The release gives one run for the whole drag, and the handler reads the final 20, not the 10
    // passed on the way.
    bar.setSliderDown(false);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, 20);
    // No release follows an arrow click, so waiting for one would lose this change; the step of 1
    // takes 20 to 21.
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);  // an arrow click counts at once
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, 21);
}

TEST_F(ControlsTest, SelectorCaptionsAreSetThroughTheSelectedId)
{
    Selector sel;
    sel.setPositionCount(16);
    EXPECT_EQ(sel.caption(3), QStringLiteral("3"));
    sel.setSelectionID(0);
    sel.setSelectionCaption("OFF");
    for (int i = 1; i <= 15; ++i) {
        sel.setSelectionID(i);
        // Doubling makes a set caption differ from the default, which is the position's own
        // number: position 3 gets 6, position 7 gets 14, position 15 gets 30.
        sel.setSelectionCaption(QString::number(2 * i));
    }
    EXPECT_EQ(sel.caption(0), QStringLiteral("OFF"));
    EXPECT_EQ(sel.caption(15), QStringLiteral("30"));
    sel.setSelectionID(7);
    EXPECT_EQ(sel.selectionCaption(), QStringLiteral("14"));

    for (int bad : {-1, 16}) {  // outside the positions: nothing changes
        sel.setSelectionID(bad);
        // Position 7 was selected before, so a caption written after a refused id must not land
        // there either.
        sel.setSelectionCaption("x");
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(sel.caption(i), QStringLiteral("x"));

    // Shrinking to 4 drops the captions from position 4 up. Position 5 held 10 before and comes
    // back with its default 5, while position 3 keeps its 6.
    sel.setPositionCount(4);
    sel.setPositionCount(6);
    EXPECT_EQ(sel.caption(3), QStringLiteral("6"));  // kept
    EXPECT_EQ(sel.caption(5), QStringLiteral("5"));  // new
}

TEST_F(ControlsTest, SelectorValueIsClampedAndFollowsMouseAndKeyboard)
{
    Selector sel;
    sel.setPositionCount(16);
    int turned = 0;
    onChange(&sel, [&] { ++turned; });
    sel.setValue(99);
    EXPECT_EQ(sel.value(), 15);
    sel.setValue(-3);
    EXPECT_EQ(sel.value(), 0);
    // Two runs: 0 to 15, then 15 to 0. The handler counts the clamped value, not the one asked
    // for.
    EXPECT_EQ(turned, 2);

    // The size must be settled first, because the centre and radius below are taken from it.
    sel.resize(sel.sizeHint());
    sel.show();
    const QPointF c = QRectF(sel.rect()).center();
    const double r = sel.width() / 3.0;
    // Degrees counter-clockwise from 3 o'clock; 16 positions are 18 degrees apart,
    // from 225 (lower left) to -45 (lower right).
    auto at = [&](double deg) {
        const double rad = deg * 3.14159265358979 / 180.0;
        // The sine is subtracted because y grows downwards in widget coordinates.
        return c + QPointF(r * std::cos(rad), -r * std::sin(rad));
    };
    struct Case {
        double degrees;
        int position;
    };
    // The position is (225 - degrees) / 18, rounded: 220 gives 0.28, so 0; 99 gives 7; 9 gives 12.
    // The gap is split at -90: -95 is 40 degrees from position 0 and 50 from position 15.
    const Case cases[] = {
        {225, 0}, {220, 0}, {99, 7}, {81, 8}, {9, 12}, {-45, 15},
        {-95, 0},   // in the gap at the bottom, nearer position 0
        {-85, 15},  // nearer the last position
    };
    for (const auto &k : cases)
        EXPECT_EQ(sel.positionAt(at(k.degrees)), k.position) << k.degrees;

    // toPoint rounds to whole pixels; 9 degrees is the exact middle of position 12, so the small
    // shift does not change the result.
    QTest::mouseClick(&sel, Qt::LeftButton, {}, at(9).toPoint());
    EXPECT_EQ(sel.value(), 12);
    sel.setFocus();
    // The order matters, as each key starts from the value the last one left, beginning at 12. Up
    // at 15 and Down at 0 show that the ends hold and do not wrap round.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Right, 13}, {Qt::Key_Left, 12}, {Qt::Key_End, 15},
                                            {Qt::Key_Up, 15},    {Qt::Key_Home, 0},  {Qt::Key_Down, 0}};
    for (const auto &[key, expected] : keys) {
        QTest::keyClick(&sel, key);
        EXPECT_EQ(sel.value(), expected) << key;
    }
}

TEST_F(ControlsTest, SizeHintsFitTheCaptions)
{
    Toggle toggle;
    EXPECT_GE(toggle.sizeHint().width(), toggle.sizeHint().height());
    EXPECT_GE(toggle.sizeHint().height(), 20);

    Selector sel;
    sel.setPositionCount(4);
    const QSize small = sel.sizeHint();
    sel.setSelectionID(2);
    // Only position 2 gets the long text, and it is not the current value, so the hint must take
    // account of captions other than the one in force.
    sel.setSelectionCaption("a much longer caption");
    const QSize large = sel.sizeHint();
    EXPECT_GT(large.width(), small.width());
    EXPECT_GE(large.width(), QFontMetrics(sel.font()).horizontalAdvance("a much longer caption") * 2);
}

}  // namespace
