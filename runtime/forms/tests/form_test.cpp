/*
 * Exercises how a form holder creates, loads, shows, unloads and recreates its window, and how the
 * keyboard and the close box reach the window's buttons. Small windows count their load and unload
 * steps in static counters, and tests compare these with expected totals after each way of
 * closing. Touching a window through its holder loads it if it is not loaded, so a test asks the
 * holder itself whether a window is gone before reaching through it. A window that unloads is
 * destroyed later, which is why tests call test::settle() before checking destruction or moving on
 * to the next case.
 */
#include "kx/forms/form.h"
#include "qtapp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace kx::forms;

namespace {

// A window that counts its load steps and keeps a piece of state, like a dialog
// whose controls hold what the user entered.
struct Counting : Form {
    // Static, so the counts outlast the windows and include those of derived windows; a test that
    // checks totals must start from zero.
    static inline int loads = 0;
    static inline int unloads = 0;
    int state = 0;
    QPushButton *cmdReturn;
    std::function<void()> onLoad;

    Counting()
    {
        auto *layout = new QVBoxLayout(this);
        cmdReturn = new QPushButton(QStringLiteral("Return"), this);
        layout->addWidget(cmdReturn);
        connect(cmdReturn, &QPushButton::clicked, this, [this] { unload(); });
    }
    void Form_Load() override
    {
        // Counted before onLoad runs, so a load step that throws still counts as one.
        ++loads;
        if (onLoad)
            onLoad();
    }
    void Form_Unload() override { ++unloads; }
};

class FormTest : public ::testing::Test {
protected:
    // The counters outlive each test, so they are zeroed here; otherwise totals would depend on
    // which tests ran before.
    void SetUp() override
    {
        test::app();
        Counting::loads = Counting::unloads = 0;
    }
    // Runs after the test body has returned and its local holders are gone, so pending work does
    // not reach the next test.
    void TearDown() override { test::settle(); }
};

TEST_F(FormTest, FirstTouchLoadsHiddenOnceAndShowingDoesNotLoadAgain)
{
    FormHolder<Counting> frm;
    EXPECT_FALSE(frm.loaded());
    EXPECT_EQ(frm.ifLoaded(), nullptr);
    EXPECT_EQ(Counting::loads, 0);

    frm->state = 7;  // touching a member loads
    EXPECT_TRUE(frm.loaded());
    EXPECT_EQ(Counting::loads, 1);
    EXPECT_FALSE(frm().isVisible());

    frm->showModeless();
    frm->hide();
    frm->showModeless();
    EXPECT_EQ(Counting::loads, 1);
    EXPECT_EQ(frm->state, 7);  // hidden windows keep their state
}

// Each pass loads twice, once for the window that is closed and once for the fresh one made by the
// next touch, and unloads both. Three ways of closing therefore end with 6 loads and 6 unloads.
TEST_F(FormTest, ReturnButtonAndCloseBoxUnloadAndLoseState)
{
    FormHolder<Counting> frm;
    using Close = std::function<void(Counting &)>;
    const std::vector<std::pair<const char *, Close>> ways = {
        {"Return button", [](Counting &w) { QTest::mouseClick(w.cmdReturn, Qt::LeftButton); }},
        {"close box", [](Counting &w) { w.close(); }},
        {"holder", [&](Counting &) { frm.unload(); }},
    };
    int expectedLoads = 0;
    for (const auto &[name, close] : ways) {
        SCOPED_TRACE(name);
        frm->showModeless();
        ++expectedLoads;
        frm->state = 42;
        // Taken before closing, because reaching through the holder afterwards would load a new
        // window instead of finding the old one.
        QPointer<Counting> old = &frm();
        close(frm());
        EXPECT_FALSE(frm.loaded());
        // Relies on destruction being deferred: the old window is already gone from the holder but
        // can still be read until settle() runs.
        EXPECT_FALSE(old->isVisible());
        test::settle();
        EXPECT_TRUE(old.isNull());  // destroyed with its state
        EXPECT_EQ(frm->state, 0);   // the next touch loads a fresh window
        ++expectedLoads;
        EXPECT_EQ(Counting::loads, expectedLoads);
        frm.unload();
        test::settle();
    }
    EXPECT_EQ(Counting::unloads, expectedLoads);
}

// Traced: touching a starts its load step, which touches b; b's load step adds 1 to a, still
// loading, and records 1. Then b's state becomes 5, a's load step ends, and the outer statement
// adds 10, giving 11.
TEST_F(FormTest, LoadStepsMayTouchOtherWindowsAndThemselves)
{
    // The factory of a needs b, which is declared later, so it goes through this pointer; it must
    // be set before the first touch of a.
    FormHolder<Counting> *bp = nullptr;
    int aSeenFromB = 0;
    FormHolder<Counting> a([&] {
        auto w = std::make_unique<Counting>();
        // The raw pointer is captured by value because the local w is gone by the time the load
        // step runs.
        w->onLoad = [&, raw = w.get()] {
            EXPECT_TRUE(raw->isLoading());
            EXPECT_EQ(&a(), raw);  // touching itself gives the window being loaded
            (*bp)->state = 5;      // loads b, whose load step touches a
        };
        return w;
    });
    FormHolder<Counting> b([&] {
        auto w = std::make_unique<Counting>();
        w->onLoad = [&] {
            a->state += 1;
            aSeenFromB = a->state;
        };
        return w;
    });
    bp = &b;

    a->state += 10;
    EXPECT_EQ(Counting::loads, 2);  // each load step ran once
    EXPECT_EQ(aSeenFromB, 1);
    EXPECT_EQ(a->state, 11);
    EXPECT_EQ(b->state, 5);
    EXPECT_FALSE(a->isLoading());
}

TEST_F(FormTest, FailedLoadLeavesNothingLoadedAndTheNextTouchRetries)
{
    bool fail = true;
    FormHolder<Counting> frm([&] {
        auto w = std::make_unique<Counting>();
        w->onLoad = [&] {
            if (fail)
                throw std::runtime_error("load failed");
        };
        return w;
    });
    EXPECT_THROW(frm(), std::runtime_error);
    EXPECT_FALSE(frm.loaded());
    fail = false;
    EXPECT_NO_THROW(frm());
    EXPECT_TRUE(frm.loaded());
    // One count from the attempt that threw and one from the retry.
    EXPECT_EQ(Counting::loads, 2);
}

TEST_F(FormTest, ModalShowBlocksItsCallerUntilTheWindowGoes)
{
    using Finish = std::function<void(FormHolder<Counting> &)>;
    const std::vector<std::pair<const char *, Finish>> ways = {
        {"Return button", [](auto &h) { QTest::mouseClick(h->cmdReturn, Qt::LeftButton); }},
        {"hidden", [](auto &h) { h->hide(); }},
        {"close box", [](auto &h) { h->close(); }},
    };
    for (const auto &[name, finish] : ways) {
        SCOPED_TRACE(name);
        FormHolder<Counting> frm;
        bool finished = false;
        // Queued before showModal() because that call blocks; the timer fires from the event loop
        // running inside it, where the window can be inspected and then finished.
        QTimer::singleShot(10, [&] {
            EXPECT_TRUE(frm->isVisible());
            EXPECT_TRUE(frm->isInModalShow());
            finished = true;
            finish(frm);
        });
        frm->showModal();
        EXPECT_TRUE(finished);  // showModal returned only after the window went
        test::settle();
    }
}

TEST_F(FormTest, NonBlockingModalsReturnAtOnceLeavingTheWindowShown)
{
    FormHolder<Counting> frm;
    {
        // In force for this block alone, so active() must be false once the hook is destroyed.
        NonBlockingModals hook;
        frm->showModal();
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(frm->windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(frm->isInModalShow());
    }
    EXPECT_FALSE(NonBlockingModals::active());
    frm->showModeless();  // a modal window shown again modeless
    EXPECT_EQ(frm->windowModality(), Qt::NonModal);
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(FormTest, EnterPressesTheDefaultButton)
{
    FormHolder<Counting> frm;
    auto *box = new QLineEdit(&frm());
    frm->layout()->addWidget(box);
    int calculated = 0;
    auto *cmdCalculate = new QPushButton("Calculate", &frm());
    frm->layout()->addWidget(cmdCalculate);
    QObject::connect(cmdCalculate, &QPushButton::clicked, [&] { ++calculated; });
    cmdCalculate->setDefault(true);
    frm->showModeless();
    box->setFocus();

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(calculated, 1);
    // Pressing the Return button instead would unload the window, and this touch would then load a
    // fresh hidden one and fail.
    EXPECT_TRUE(frm->isVisible());
}

// A window whose return button writes what it shows on the way out: Escape must
// run that handler, not merely hide or close the window.
struct Writing : Counting {
    // Static so that the test can read it after the window has unloaded.
    static inline std::vector<int> written;
    QLineEdit *box;
    QPushButton *cmdCancel;
    Writing()
    {
        box = new QLineEdit(QStringLiteral("5"), this);
        layout()->addWidget(box);
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout()->addWidget(cmdCancel);
        // Drops the base constructor's connection, which would otherwise run first and unload the
        // window before the value is written.
        disconnect(cmdReturn, nullptr, this, nullptr);
        connect(cmdReturn, &QPushButton::clicked, this, [this] {
            written.push_back(box->text().toInt());
            unload();
        });
        connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    }
};

TEST_F(FormTest, EscapeRunsTheReturnButtonsHandlerOrClosesAsTheCloseBox)
{
    struct Case {
        const char *name;
        std::function<void(Writing &)> arrange;
        bool modal;
        std::vector<int> written;  // by the return button's handler
        bool unloaded;
    };
    const std::vector<Case> cases = {
        {"return button named", [](Writing &w) { w.setCancelButton(w.cmdReturn); }, false, {5}, true},
        {"modal, return button named", [](Writing &w) { w.setCancelButton(w.cmdReturn); }, true, {5}, true},
        {"OK and Cancel: Cancel named", [](Writing &w) { w.setCancelButton(w.cmdCancel); }, true, {}, true},
        {"none named: the close box", [](Writing &) {}, false, {}, true},
        {"named but disabled: stays",
         [](Writing &w) {
             w.setCancelButton(w.cmdReturn);
             w.cmdReturn->setEnabled(false);
         },
         false, {}, false},
    };
    // Lets showModal() return at once, so that the modal cases can send their key from the same
    // loop as the modeless ones.
    NonBlockingModals modals;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Writing::written.clear();
        Counting::unloads = 0;
        FormHolder<Writing> frm;
        c.arrange(frm());
        if (c.modal)
            frm->showModal();
        else
            frm->showModeless();
        frm->box->setFocus();
        QTest::keyClick(frm->box, Qt::Key_Escape);
        EXPECT_EQ(Writing::written, c.written);
        EXPECT_EQ(frm.loaded(), !c.unloaded);
        EXPECT_EQ(Counting::unloads, c.unloaded ? 1 : 0);
        // Guarded because reaching through the holder of an unloaded window would load a new one.
        if (frm.loaded()) {
            EXPECT_TRUE(frm->isVisible());
        }
        test::settle();
    }
}

// The close box of a window whose way out does work of its own presses its
// return button; any other window's close box only unloads it.
TEST_F(FormTest, CloseBoxPressesTheReturnButtonOnlyWhereTheWindowAsks)
{
    struct Case {
        const char *name;
        bool presses;
        bool enabled;
        std::vector<int> written;
        bool unloaded;
    };
    const std::vector<Case> cases = {
        {"asks: the return button's handler runs", true, true, {5}, true},
        {"does not ask: only unloaded", false, true, {}, true},
        {"asks, button disabled: stays", true, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Writing::written.clear();
        Counting::unloads = 0;
        FormHolder<Writing> frm;
        // The button is named in each case, so the first two differ just in whether the close box
        // presses it: 5 is written in one and nothing in the other, though both unload.
        frm->setCancelButton(frm->cmdReturn);
        frm->setCloseBoxPressesCancel(c.presses);
        frm->cmdReturn->setEnabled(c.enabled);
        frm->showModeless();
        frm->close();
        EXPECT_EQ(Writing::written, c.written);
        EXPECT_EQ(frm.loaded(), !c.unloaded);
        EXPECT_EQ(Counting::unloads, c.unloaded ? 1 : 0);
        test::settle();
    }
}

TEST_F(FormTest, EnterInABoxPressesNothingWhenNoButtonIsTheDefault)
{
    FormHolder<Counting> frm;
    auto *box = new QLineEdit(&frm());
    frm->layout()->addWidget(box);
    int pressed = 0;
    auto *cmdOpen = new QPushButton("Open", &frm());
    frm->layout()->addWidget(cmdOpen);
    QObject::connect(cmdOpen, &QPushButton::clicked, [&] { ++pressed; });
    frm->showModeless();
    box->setFocus();

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(frm->isVisible());

    cmdOpen->setFocus();  // a focused button is pressed by Enter
    QTest::keyClick(cmdOpen, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

TEST_F(FormTest, WindowWithoutHolderOnlyHidesWhenUnloaded)
{
    // Lives on the stack with no holder, so unloading must not delete it.
    Counting main;
    main.load();
    main.load();
    EXPECT_EQ(Counting::loads, 1);
    main.showModeless();
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(Counting::unloads, 1);
    test::settle();  // still alive: it belongs to its creator
    main.showModeless();
    EXPECT_TRUE(main.isVisible());
    main.close();
    // The unload step ran again for the second close, on the same object.
    EXPECT_EQ(Counting::unloads, 2);
}

}  // namespace
