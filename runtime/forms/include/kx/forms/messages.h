// Message boxes of the programs, callable from any thread.
//
// showMessage() is the one way a program asks the user something in a box.
// On the GUI thread it shows the box at once; on any other thread it hands the
// request to the GUI thread and blocks only the calling thread until the user
// answers. A GUI thread that waits for a worker must wait with
// waitServingMessages(), which keeps answering that worker's boxes; a box asked
// for after the application has left its event loop (or without one) is answered
// with its default button, so a worker can never hang on a box nobody shows.
// Tests install a MessageRecorder, which records every box and returns scripted answers.
#pragma once

#include "kx/msghook.h"

#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace kx::forms {

enum class Icon { None, Exclamation, Stop, Information, Question };
enum class Buttons { Ok, OkCancel, YesNo, RetryCancel };
enum class Answer { Ok, Cancel, Retry, Yes, No };

struct Message {
    Message() = default;
    Message(QString text_, Icon icon_ = Icon::None, Buttons buttons_ = Buttons::Ok,
            QString caption_ = {}, int defaultButton_ = 0, bool beep_ = false)
        : text(std::move(text_)), icon(icon_), buttons(buttons_), caption(std::move(caption_)),
          defaultButton(defaultButton_), beep(beep_)
    {
    }

    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    QString caption;        // empty: the program's title
    int defaultButton = 0;  // 0 the first button, 1 the second
    bool beep = false;
};

// The program's title, the caption of a box that gives none
// (falls back to the application's display name).
void setProgramTitle(const QString &title);
QString programTitle();

// The answer the default button gives (what a box answers when it cannot be shown).
Answer defaultAnswer(const Message &m);

// Shows the box and returns the button pressed. Any thread.
Answer showMessage(const Message &m);
inline Answer showMessage(const QString &text, Icon icon = Icon::None, const QString &caption = {})
{
    return showMessage(Message(text, icon, Buttons::Ok, caption));
}

// The GUI thread waits until done() is true or the timeout passes, answering the
// boxes that other threads ask for meanwhile. Returns done(). A box the user is
// reading holds the wait until it is answered. From another thread it just polls.
bool waitServingMessages(const std::function<bool()> &done, std::chrono::milliseconds timeout);

// What actually asks the user. present() runs on the GUI thread unless
// answersOnAnyThread(); the caption is already resolved.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual Answer present(const Message &m) = 0;
    virtual bool answersOnAnyThread() const { return false; }
};

// Installs a presenter (not owned); nullptr restores the real message box.
void setMessagePresenter(MessagePresenter *presenter);

// Test double: installs itself while it lives (restoring the previous presenter
// afterwards), records every box and answers from a script, then with the box's
// default button. By default it answers on the calling thread, so code under test
// needs no running GUI thread; onGuiThread makes requests travel the real
// cross-thread road.
class MessageRecorder : public MessagePresenter {
public:
    struct Record {
        Message message;
        bool onGuiThread;
    };

    explicit MessageRecorder(bool onGuiThread = false);
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void script(std::initializer_list<Answer> answers);
    std::vector<Record> records() const;
    std::vector<QString> texts() const;
    std::size_t count() const;
    Message last() const;  // empty Message when none
    void clear();

    Answer present(const Message &m) override;
    bool answersOnAnyThread() const override { return !onGuiThread_; }

private:
    bool onGuiThread_;
    MessagePresenter *previous_;
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<Record> records_;
};

// Adapter for the link libraries' C hook: a hook and user pointer that route a
// KX_MB_* request to showMessage(). Any thread. Unknown button sets show OK.
struct MessageHook {
    kx_message_hook hook;
    void *user;
};
MessageHook messageHook();
// The request a hook call turns into (exposed for tests of the mapping).
Message messageFromStyle(const char *text, const char *caption, unsigned style);
int hookAnswer(Answer a);

}  // namespace kx::forms
