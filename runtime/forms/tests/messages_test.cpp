/*
 * Exercises the message service from the GUI thread and from worker threads, through showMessage,
 * the C hook and the wait that serves boxes. Where a MessageRecorder is in place, boxes are
 * recorded and answered from its script, or by their default button, instead of opening; where a
 * real QMessageBox opens, a timer reads and presses it. Boxes without a caption are expected to
 * carry the title the fixture sets. Workers write into locals of the test, so they are joined
 * before those are read. When a box needs the GUI thread, that thread has to serve messages or run
 * an event loop before it joins.
 */
#include "kx/forms/messages.h"
#include "kxtest/hang_guard.h"
#include "qtapp.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace kx::forms;
using namespace std::chrono_literals;

namespace {

// Gives every test an application and a known program title, so a test that changed the title
// could not disturb the next one.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because widgets need a QApplication. The call creates it once and hands back
        // the same object afterwards, so the tests can run in any order or alone.
        test::app();
        setProgramTitle(QStringLiteral("KXR8857 Evaluation Software"));
    }
};

TEST_F(MessagesTest, RecorderSeesTheProgramTitleWhenNoCaptionIsGivenAndAnswersFromItsScript)
{
    MessageRecorder rec;
    // One scripted answer for three boxes. No is not the default of the first box (Yes is), so
    // getting it proves the script was used. The second box already runs past the script.
    rec.script({Answer::No});
    EXPECT_EQ(showMessage({"Overwrite?", Icon::Question, Buttons::YesNo}), Answer::No);
    EXPECT_EQ(showMessage(QStringLiteral("Registers must be 32bit hex values"), Icon::Stop,
                          QStringLiteral("Error")),
              Answer::Ok);
    // With the script used up, the default button answers.
    EXPECT_EQ(showMessage({"Try again?", Icon::Question, Buttons::RetryCancel, {}, 1}),
              Answer::Cancel);

    const auto r = rec.records();
    // An ASSERT, because the indexing below would run off the end of a shorter list.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].message.caption, QStringLiteral("KXR8857 Evaluation Software"));
    EXPECT_EQ(r[1].message.caption, QStringLiteral("Error"));
    EXPECT_EQ(r[1].message.icon, Icon::Stop);
    EXPECT_EQ(r[1].message.text, QStringLiteral("Registers must be 32bit hex values"));
    EXPECT_EQ(r[2].message.defaultButton, 1);
}

TEST_F(MessagesTest, RecordersNestAndRestoreTheOneBefore)
{
    MessageRecorder outer;
    {
        // The inner scope makes the recorders end in the reverse order of their creation, which is
        // what puts the outer one back in charge.
        MessageRecorder inner;
        showMessage(QStringLiteral("inner"));
        EXPECT_EQ(inner.count(), 1u);
    }
    showMessage(QStringLiteral("outer"));
    // A count of 1 also shows that the "inner" box did not reach the outer recorder as well.
    ASSERT_EQ(outer.count(), 1u);
    EXPECT_EQ(outer.last().text, QStringLiteral("outer"));
}

// The index counts from 0 in the order the buttons are named: YesNo with 1 gives No. An index the
// set does not have falls back, so Ok with 1 still gives Ok.
TEST_F(MessagesTest, DefaultAnswerIsTheDefaultButton)
{
    struct Case {
        Buttons buttons;
        int defaultButton;
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::Ok, 0, Answer::Ok},         {Buttons::Ok, 1, Answer::Ok},
        {Buttons::OkCancel, 0, Answer::Ok},   {Buttons::OkCancel, 1, Answer::Cancel},
        {Buttons::YesNo, 0, Answer::Yes},     {Buttons::YesNo, 1, Answer::No},
        {Buttons::RetryCancel, 0, Answer::Retry}, {Buttons::RetryCancel, 1, Answer::Cancel},
    };
    for (const auto &c : cases) {
        // The two empty braces are the text and the caption; neither matters to the default
        // answer.
        const Message m({}, Icon::None, c.buttons, {}, c.defaultButton);
        EXPECT_EQ(defaultAnswer(m), c.expected) << int(c.buttons) << " " << c.defaultButton;
    }
}

// A style word carries the button set, the icon and the default button together. KX_MB_DEFBUTTON2
// becomes index 1, since requests count their buttons from 0. A button set that is not offered
// becomes a plain Ok box.
TEST_F(MessagesTest, HookStylesBecomeRequests)
{
    struct Case {
        unsigned style;
        Buttons buttons;
        Icon icon;
        int defaultButton;
    };
    const Case cases[] = {
        {KX_MB_OK | KX_MB_ICONEXCLAMATION, Buttons::Ok, Icon::Exclamation, 0},
        {KX_MB_RETRYCANCEL | KX_MB_ICONQUESTION | KX_MB_DEFBUTTON2, Buttons::RetryCancel, Icon::Question, 1},
        {KX_MB_YESNO | KX_MB_ICONSTOP, Buttons::YesNo, Icon::Stop, 0},
        {KX_MB_OKCANCEL | KX_MB_ICONINFORMATION, Buttons::OkCancel, Icon::Information, 0},
        {KX_MB_OK, Buttons::Ok, Icon::None, 0},
        {KX_MB_OK | KX_MB_DEFBUTTON2, Buttons::Ok, Icon::None, 0},  // no second button to default to
        {0x03u /* three buttons, not offered */, Buttons::Ok, Icon::None, 0},
    };
    for (const auto &c : cases) {
        const Message m = messageFromStyle("text", "RPC error", c.style);
        EXPECT_EQ(m.buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(m.icon, c.icon) << std::hex << c.style;
        EXPECT_EQ(m.defaultButton, c.defaultButton) << std::hex << c.style;
    }
    // Null pointers from a C caller must turn into empty strings. An empty caption is what later
    // lets the program title take its place.
    const Message none = messageFromStyle(nullptr, nullptr, KX_MB_OK);
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_TRUE(none.caption.isEmpty());

    // The way back: each answer has its own C result code, which the hook's caller compares
    // against.
    const std::pair<Answer, int> answers[] = {{Answer::Ok, KX_IDOK},       {Answer::Cancel, KX_IDCANCEL},
                                              {Answer::Retry, KX_IDRETRY}, {Answer::Yes, KX_IDYES},
                                              {Answer::No, KX_IDNO}};
    for (const auto &[a, id] : answers)
        EXPECT_EQ(hookAnswer(a), id);
}

TEST_F(MessagesTest, HookRoutesToTheServiceWithTheProgramTitleForAMissingCaption)
{
    MessageRecorder rec;
    rec.script({Answer::Cancel});
    // The hook is a function plus a user pointer, and the pointer has to be passed back as the
    // first argument of each call.
    const MessageHook h = messageHook();
    EXPECT_EQ(h.hook(h.user, "Another application is using the USB comms DLL, try again?",
                     "USB comms DLL in use", KX_MB_RETRYCANCEL | KX_MB_ICONQUESTION | KX_MB_DEFBUTTON2),
              KX_IDCANCEL);
    // The null caption here is the one the second record must show replaced by the program title.
    EXPECT_EQ(h.hook(h.user, "dd_write_8853_reg() failed:\nTimeout", nullptr, KX_MB_OK | KX_MB_ICONEXCLAMATION),
              KX_IDOK);
    const auto r = rec.records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].message.caption, QStringLiteral("USB comms DLL in use"));
    EXPECT_EQ(r[1].message.caption, QStringLiteral("KXR8857 Evaluation Software"));
    EXPECT_EQ(r[1].message.text, QStringLiteral("dd_write_8853_reg() failed:\nTimeout"));
}

// Closes the next message box that opens with the given button and reports what it showed.
struct BoxSeen {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Has to be called before the box is opened, because showMessage blocks until the box is closed;
// the timer then fires inside the box's own event loop. The function arms itself again every 5 ms
// until a message box is active. `seen` must stay alive until the press, and `press` must be one
// of the box's buttons, since button() returns null for others.
void pressWhenShown(QMessageBox::StandardButton press, BoxSeen *seen)
{
    QTimer::singleShot(5, [=] {
        // The cast gives null both when nothing modal is open and when the modal widget is not a
        // message box, so either case tries again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            pressWhenShown(press, seen);  // not open yet
            return;
        }
        // Everything is copied out before the click, because the click ends the box.
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        seen->defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                   : QMessageBox::NoButton;
        box->button(press)->click();
    });
}

// In rows B, C and D the pressed button differs from the default one, so the expected answer can
// only come from the press. B, for example, defaults to Cancel but is pressed on Retry.
TEST_F(MessagesTest, RealBoxShowsButtonsIconDefaultAndReturnsThePressedButton)
{
    struct Case {
        Message message;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton, press;
        QMessageBox::Icon icon;
        Answer expected;
    };
    const Case cases[] = {
        {{"A", Icon::Exclamation}, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Warning, Answer::Ok},
        {{"B", Icon::Question, Buttons::RetryCancel, {}, 1},
         QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Retry,
         QMessageBox::Question, Answer::Retry},
        {{"C", Icon::Stop, Buttons::YesNo}, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::No, QMessageBox::Critical, Answer::No},
        {{"D", Icon::Information, Buttons::OkCancel, "Mine"},
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel,
         QMessageBox::Information, Answer::Cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.text.toStdString());
        BoxSeen seen;
        pressWhenShown(c.press, &seen);
        EXPECT_EQ(showMessage(c.message), c.expected);
        EXPECT_EQ(seen.text, c.message.text);
        // Only row D brings a caption of its own; the other rows must show the program title.
        EXPECT_EQ(seen.caption, c.message.caption.isEmpty() ? programTitle() : c.message.caption);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(seen.icon, c.icon);
    }
}

// The host's shutdown: the GUI thread waits (with a time-out) for its worker
// thread, which at that moment reports a failure in a box through the C hook.
TEST_F(MessagesTest, WorkerBoxIsShownWhileTheGuiThreadWaitsForThatWorker)
{
    for (bool realBox : {false, true}) {
        SCOPED_TRACE(realBox ? "real box" : "recorder on the GUI thread");
        std::unique_ptr<MessageRecorder> rec;
        if (!realBox) {
            rec = std::make_unique<MessageRecorder>(/*onGuiThread=*/true);
            // Retry sends the worker round its loop once more and Cancel ends it, so two boxes are
            // recorded and the answers are Retry, then Cancel. The real box is pressed on Cancel
            // at once and gives a single answer.
            rec->script({Answer::Retry, Answer::Cancel});
        }
        BoxSeen seen;
        if (realBox)
            pressWhenShown(QMessageBox::Cancel, &seen);

        // Atomic because the GUI thread polls it while the worker runs. The plain vector of
        // answers needs no lock, as it is read only after the join.
        std::atomic<bool> finished{false};
        std::vector<int> answers;
        std::thread worker([&] {
            const MessageHook h = messageHook();
            int a;
            do {  // the transport's "try again?" loop
                a = h.hook(h.user, "Another application is using the USB comms DLL, try again?",
                           "USB comms DLL in use", KX_MB_RETRYCANCEL | KX_MB_ICONQUESTION | KX_MB_DEFBUTTON2);
                // The loop condition stops after five answers, so a service that kept returning
                // Retry could not keep the worker running forever.
                answers.push_back(a);
            } while (a == KX_IDRETRY && answers.size() < 5);
            finished = true;
        });
        // Ended by the worker, not by its time-out: the boxes were served during the wait.
        const bool done = waitServingMessages([&] { return finished.load(); }, kxtest::kHangGuard);
        // Joining before the wait would block the GUI thread while the worker waits for that same
        // thread to answer its box.
        worker.join();
        EXPECT_TRUE(done);
        if (realBox) {
            EXPECT_EQ(answers, std::vector<int>{KX_IDCANCEL});
            EXPECT_EQ(seen.caption, QStringLiteral("USB comms DLL in use"));
        } else {
            EXPECT_EQ(answers, (std::vector<int>{KX_IDRETRY, KX_IDCANCEL}));
            ASSERT_EQ(rec->count(), 2u);
            for (const auto &r : rec->records())
                EXPECT_TRUE(r.onGuiThread);  // shown by the GUI thread, not the worker
        }
    }
}

TEST_F(MessagesTest, ManyWorkersAskAtOnceAndEachGetsItsOwnAnswer)
{
    MessageRecorder rec(/*onGuiThread=*/true);
    constexpr int workers = 8;
    std::atomic<int> finished{0};
    // Sized in advance, so each worker writes its own element and nothing is reallocated under the
    // others; no lock is needed.
    std::vector<Answer> answers(workers);
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&, i] {
            // Even workers default to the first button, odd ones to the second.
            answers[i] = showMessage({QString::number(i), Icon::None, Buttons::YesNo, {}, i % 2});
            // Counted only after the answer is stored, so a count of 8 means that all answers are
            // in.
            ++finished;
        });
    EXPECT_TRUE(waitServingMessages([&] { return finished.load() == workers; }, kxtest::kHangGuard));
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(rec.count(), std::size_t(workers));
    // Worker 3 has 3 % 2 = 1, the second button, and must get No; worker 4 has 0 and must get Yes.
    // An answer delivered to the wrong worker would break this pattern.
    for (int i = 0; i < workers; ++i)
        EXPECT_EQ(answers[i], i % 2 ? Answer::No : Answer::Yes) << i;
}

// A box a worker asks for while the GUI thread serves nothing (here it waits
// plainly for the worker to ask) is not answered at once by its default
// button: the worker waits, and the box is shown once the GUI thread is back
// in its event loop.
TEST_F(MessagesTest, ABoxAskedWhileTheGuiThreadServesNothingWaitsForItsEventLoop)
{
    MessageRecorder rec(/*onGuiThread=*/true);
    rec.script({Answer::Cancel});  // not the default answer
    QEventLoop loop;
    std::promise<void> asking;
    std::atomic<bool> finished{false};
    Answer answer = Answer::Ok;
    std::thread worker([&] {
        // Signalled just before the call, since the call itself does not return until the box is
        // answered.
        asking.set_value();
        answer = showMessage({QStringLiteral("late"), Icon::None, Buttons::OkCancel});
        finished = true;
        // Queued, so that the quit runs in the loop's own thread and only once that loop is
        // turning.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    asking.get_future().wait();
    // Ends the loop if the box is never served; `finished` is then still false and the test fails
    // instead of hanging.
    QTimer::singleShot(kxtest::kHangGuard, &loop, &QEventLoop::quit);
    loop.exec();
    // Taken before the fallback wait below, which may itself serve the box and set `finished`.
    const bool servedByTheLoop = finished;
    if (!servedByTheLoop)  // lets the worker end before the test does
        waitServingMessages([&] { return finished.load(); }, kxtest::kHangGuard);
    // The join comes before the ASSERT, because a failing ASSERT returns from the test and
    // destroying a thread that is still joinable terminates the process.
    worker.join();
    ASSERT_TRUE(servedByTheLoop) << "the box was not served by the event loop";
    EXPECT_EQ(answer, Answer::Cancel);
    ASSERT_EQ(rec.count(), 1u);
    EXPECT_TRUE(rec.records()[0].onGuiThread);
}

TEST_F(MessagesTest, WaitTimesOutWhenTheWorkerDoesNotFinish)
{
    const auto start = std::chrono::steady_clock::now();
    // The condition never becomes true, so only the time-out can end the wait, and false is how
    // the wait reports it.
    EXPECT_FALSE(waitServingMessages([] { return false; }, 50ms));
    // Never before its time-out; the guard only turns a wait that never ends into a failure.
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, kxtest::kHangGuard);
}

TEST_F(MessagesTest, RecorderOnTheCallingThreadNeedsNoGuiThread)
{
    // Code under test may run its worker with the GUI thread blocked in a plain join.
    MessageRecorder rec;
    // Starts as Cancel so that the expected Ok can only have come from the worker's call.
    Answer a = Answer::Cancel;
    std::thread worker([&] { a = showMessage(QStringLiteral("from a worker")); });
    // Blocks the GUI thread without serving anything. That works because this recorder answers on
    // the calling thread, as the last check confirms.
    worker.join();
    EXPECT_EQ(a, Answer::Ok);
    ASSERT_EQ(rec.count(), 1u);
    EXPECT_FALSE(rec.records()[0].onGuiThread);
}

}  // namespace
