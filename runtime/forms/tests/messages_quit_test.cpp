#include "kx/forms/messages.h"
#include "qtapp.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace kx::forms;

namespace {

// Once the application has left its event loop, nothing would show a box that
// another thread asks for: it gets the default answer instead of waiting forever.
TEST(MessagesAfterQuit, WorkerBoxesAreAnsweredWithTheirDefaultButton)
{
    auto &app = test::app();
    MessageRecorder rec(/*onGuiThread=*/true);
    showMessage(QStringLiteral("before"));  // the GUI thread's own box ties the service to the application
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();

    Answer a = Answer::Ok, b = Answer::Ok;
    std::thread worker([&] {
        a = showMessage({"Try again?", Icon::Question, Buttons::RetryCancel, {}, 1});
        b = showMessage({"Continue?", Icon::Question, Buttons::YesNo});
    });
    worker.join();  // a plain join: no deadlock
    EXPECT_EQ(a, Answer::Cancel);
    EXPECT_EQ(b, Answer::Yes);
    EXPECT_EQ(rec.count(), 1u);  // only the GUI thread's box reached the recorder
}

}  // namespace
