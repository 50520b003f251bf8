/*
 * Shows message boxes for callers on any thread, and turns style-coded C requests into such boxes.
 * showMessage completes a request, then calls the presenter directly if it answers on any thread
 * or the caller is on the GUI thread. Otherwise it queues the request, posts serveQueue to the
 * application and sleeps until an answer is set. One Dispatch, guarded by its mutex, holds the
 * queue, the title and the current presenter. Presenters are called with that mutex released,
 * because a box runs a nested event loop that may need it. After the application quits, requests
 * that need the queue get defaultAnswer.
 */
#include "kx/forms/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <memory>

namespace kx::forms {
namespace {

class QtMessagePresenter final : public MessagePresenter {
public:
    Answer present(const Message &m) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(m.caption);
        box.setText(m.text);
        switch (m.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        QMessageBox::StandardButton first = QMessageBox::Ok, second = QMessageBox::NoButton;
        switch (m.buttons) {
        case Buttons::Ok: break;
        case Buttons::OkCancel: second = QMessageBox::Cancel; break;
        case Buttons::YesNo: first = QMessageBox::Yes; second = QMessageBox::No; break;
        case Buttons::RetryCancel: first = QMessageBox::Retry; second = QMessageBox::Cancel; break;
        }
        box.setStandardButtons(first | second);
        box.setDefaultButton(m.defaultButton == 1 && second != QMessageBox::NoButton ? second : first);
        // Retry/Cancel has Cancel as its escape; Yes/No and OK/Cancel get Qt's choice.
        const int result = box.exec();
        switch (result) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Cancel: return Answer::Cancel;
        case QMessageBox::Retry: return Answer::Retry;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // A result that is none of these buttons counts as the default button, so the caller still
        // gets an answer that fits the box.
        default: return defaultAnswer(m);
        }
    }
};

QtMessagePresenter realPresenter;

// A request from a thread other than the GUI thread.
struct Pending {
    Message message;
    Answer answer = Answer::Ok;
    // Guarded by the dispatch mutex, as is the answer; the asking thread reads the answer only
    // once this is true.
    bool done = false;
};

// Shared between the GUI thread and the threads asking for boxes. The GUI
// thread takes requests from `queue`; the asking thread sleeps on `answered`.
struct Dispatch {
    std::mutex mutex;
    std::condition_variable answered;
    // Signalled for each queued request, so that a GUI thread blocked in waitServingMessages wakes
    // to serve it.
    std::condition_variable arrived;
    std::deque<std::shared_ptr<Pending>> queue;
    QCoreApplication *app = nullptr;  // the application the hooks below belong to
    bool closed = true;               // no event loop will take requests any more
    QString title;
    // Not owned and never null: setMessagePresenter puts realPresenter in place of a null.
    MessagePresenter *presenter = &realPresenter;
};

Dispatch &dispatch()
{
    static Dispatch d;
    return d;
}

bool onGuiThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void warnUnshown(const Message &m)
{
    std::fprintf(stderr, "message box not shown (no GUI event loop): %s: %s\n",
                 m.caption.toLocal8Bit().constData(), m.text.toLocal8Bit().constData());
}

// Caller holds the lock.
void answerAllLocked(Dispatch &d)
{
    for (auto &p : d.queue) {
        warnUnshown(p->message);
        p->answer = defaultAnswer(p->message);
        p->done = true;
    }
    d.queue.clear();
    // The askers share one condition variable: each wakes, checks its own done flag and sleeps
    // again if it is not set.
    d.answered.notify_all();
}

// Runs when the event loop is about to quit (appGone false) and when the application is destroyed
// (true). Threads still queued would otherwise sleep for good, as nothing serves the queue any
// more.
void closeDispatch(bool appGone)
{
    Dispatch &d = dispatch();
    std::lock_guard lock(d.mutex);
    d.closed = true;
    if (appGone)
        d.app = nullptr;  // a later application (tests make several) starts afresh
    answerAllLocked(d);
}

// Ties the dispatch to the current application: open while it lives and has not
// left its event loop. Caller holds the lock.
void attachLocked(Dispatch &d)
{
    auto *app = QCoreApplication::instance();
    // After aboutToQuit the pointer still matches, so the dispatch stays closed for that
    // application. It reopens only for a new one, once closeDispatch(true) has cleared the
    // pointer.
    if (!app || d.app == app)
        return;
    d.app = app;
    d.closed = false;
    qAddPostRoutine([] { closeDispatch(true); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { closeDispatch(false); });
}

// Turns whatever the presenter throws into the default answer: escaping through serveQueue, an
// exception would leave the asking thread waiting for an answer that never comes.
Answer presentOnGui(const Message &m)
{
    if (m.beep)
        QApplication::beep();
    MessagePresenter *p;
    {
        Dispatch &d = dispatch();
        std::lock_guard lock(d.mutex);
        p = d.presenter;
    }
    try {
        return p->present(m);
    } catch (...) {
        return defaultAnswer(m);
    }
}

// GUI thread: answers every request waiting in the queue.
void serveQueue()
{
    Dispatch &d = dispatch();
    for (;;) {
        std::shared_ptr<Pending> p;
        {
            std::lock_guard lock(d.mutex);
            if (d.queue.empty())
                return;
            p = d.queue.front();
            d.queue.pop_front();
        }
        // The request is off the queue by now, so closeDispatch can no longer answer it; its
        // thread is released only by the lines below. The lock is free meanwhile, so other threads
        // can queue requests while the box is open.
        const Answer a = presentOnGui(p->message);
        std::lock_guard lock(d.mutex);
        p->answer = a;
        p->done = true;
        d.answered.notify_all();
    }
}

// Fills an empty caption with the program title and keeps defaultButton at 1 only when there is a
// second button: 1 with Buttons::Ok becomes 0. Call it without the dispatch lock, which
// programTitle takes itself and which is not recursive.
Message resolved(Message m)
{
    if (m.caption.isEmpty())
        m.caption = programTitle();
    const bool twoButtons = m.buttons != Buttons::Ok;
    if (m.defaultButton != 1 || !twoButtons)
        m.defaultButton = 0;
    return m;
}

}  // namespace

void setProgramTitle(const QString &title)
{
    Dispatch &d = dispatch();
    std::lock_guard lock(d.mutex);
    d.title = title;
}

QString programTitle()
{
    Dispatch &d = dispatch();
    {
        std::lock_guard lock(d.mutex);
        if (!d.title.isEmpty())
            return d.title;
    }
    return QCoreApplication::instance() ? QGuiApplication::applicationDisplayName() : QString();
}

// Stands in for the user when no box gave an answer: Yes/No gives Yes with defaultButton 0 and No
// with 1. Values other than 1 count as the first button.
Answer defaultAnswer(const Message &m)
{
    const bool second = m.defaultButton == 1;
    switch (m.buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return second ? Answer::Cancel : Answer::Ok;
    case Buttons::YesNo: return second ? Answer::No : Answer::Yes;
    case Buttons::RetryCancel: return second ? Answer::Cancel : Answer::Retry;
    }
    return Answer::Ok;
}

// A null presenter brings back the Qt message box. Only the pointer is kept, so the presenter must
// outlive its time in place.
void setMessagePresenter(MessagePresenter *presenter)
{
    Dispatch &d = dispatch();
    std::lock_guard lock(d.mutex);
    d.presenter = presenter ? presenter : &realPresenter;
}

Answer showMessage(const Message &request)
{
    const Message m = resolved(request);
    Dispatch &d = dispatch();
    MessagePresenter *direct = nullptr;
    {
        std::lock_guard lock(d.mutex);
        if (d.presenter->answersOnAnyThread())
            direct = d.presenter;
    }
    if (direct) {
        try {
            return direct->present(m);
        } catch (...) {
            return defaultAnswer(m);
        }
    }
    if (onGuiThread()) {
        {
            std::lock_guard lock(d.mutex);
            attachLocked(d);
        }
        return presentOnGui(m);
    }

    auto pending = std::make_shared<Pending>();
    pending->message = m;
    // Held from the check of `closed` until the wait begins, so the answer cannot be set and
    // signalled before this thread is listening.
    std::unique_lock lock(d.mutex);
    attachLocked(d);
    if (d.closed || !d.app) {
        warnUnshown(m);
        return defaultAnswer(m);
    }
    d.queue.push_back(pending);
    // Posting is safe under the lock: the application cannot be torn down
    // between the check of `closed` and the post, its post routine takes the lock.
    QMetaObject::invokeMethod(d.app, [] { serveQueue(); }, Qt::QueuedConnection);
    // A GUI thread inside waitServingMessages is not running its event loop, so the posted call
    // alone would not reach it. If that thread serves the request first, the posted serveQueue
    // finds an empty queue and returns.
    d.arrived.notify_all();
    d.answered.wait(lock, [&] { return pending->done; });
    return pending->answer;
}

// Waits for done() without deadlocking against threads that ask for boxes: on the GUI thread it
// serves their requests itself. The deadline is not looked at while a box is open, so the wait can
// outlast the timeout. A zero timeout still checks done() and serves the queue once.
bool waitServingMessages(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const bool gui = onGuiThread();
    Dispatch &d = dispatch();
    for (;;) {
        if (done())
            return true;
        if (gui)
            serveQueue();
        // Serving a box can take long and may release the very thread done() is waiting for, so
        // ask again before giving up on the deadline.
        if (done())
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // done() has no signal of its own: look again at least every 5 ms.
        std::unique_lock lock(d.mutex);
        d.arrived.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(5)),
                             [&] { return gui && !d.queue.empty(); });
    }
}

// Takes the presenter's place for its lifetime. Nested recorders must end in reverse order, since
// each restores the bare pointer it found.
MessageRecorder::MessageRecorder(bool onGuiThread) : onGuiThread_(onGuiThread)
{
    Dispatch &d = dispatch();
    std::lock_guard lock(d.mutex);
    previous_ = d.presenter;
    d.presenter = this;
}

MessageRecorder::~MessageRecorder()
{
    Dispatch &d = dispatch();
    std::lock_guard lock(d.mutex);
    // If another presenter has been installed since, it stays.
    if (d.presenter == this)
        d.presenter = previous_;
}

// Answers are added behind those still unused, and present takes them from the front, one per
// message.
void MessageRecorder::script(std::initializer_list<Answer> answers)
{
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), answers.begin(), answers.end());
}

// Records the message, then gives the next scripted answer, or the default answer once the script
// is used up. A scripted answer is not matched against the message's buttons.
Answer MessageRecorder::present(const Message &m)
{
    std::lock_guard lock(mutex_);
    records_.push_back({m, onGuiThread()});
    if (script_.empty())
        return defaultAnswer(m);
    const Answer a = script_.front();
    script_.pop_front();
    return a;
}

std::vector<MessageRecorder::Record> MessageRecorder::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<QString> MessageRecorder::texts() const
{
    std::lock_guard lock(mutex_);
    std::vector<QString> out;
    for (const auto &r : records_)
        out.push_back(r.message.text);
    return out;
}

std::size_t MessageRecorder::count() const
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

Message MessageRecorder::last() const
{
    std::lock_guard lock(mutex_);
    return records_.empty() ? Message{} : records_.back().message;
}

void MessageRecorder::clear()
{
    std::lock_guard lock(mutex_);
    records_.clear();
    script_.clear();
}

// The low four bits of the style pick the buttons and the next four the icon; unknown values give
// a plain OK box or no icon. KX_MB_YESNO with KX_MB_DEFBUTTON2 gives Yes/No with defaultButton 1,
// while the same flag on an OK box gives 0. A null caption becomes empty, which showMessage
// replaces with the program title.
Message messageFromStyle(const char *text, const char *caption, unsigned style)
{
    Message m;
    m.text = text ? QString::fromUtf8(text) : QString();
    m.caption = caption ? QString::fromUtf8(caption) : QString();
    switch (style & 0x0Fu) {
    case KX_MB_OKCANCEL: m.buttons = Buttons::OkCancel; break;
    case KX_MB_YESNO: m.buttons = Buttons::YesNo; break;
    case KX_MB_RETRYCANCEL: m.buttons = Buttons::RetryCancel; break;
    default: m.buttons = Buttons::Ok; break;
    }
    switch (style & 0xF0u) {
    case KX_MB_ICONSTOP: m.icon = Icon::Stop; break;
    case KX_MB_ICONQUESTION: m.icon = Icon::Question; break;
    case KX_MB_ICONEXCLAMATION: m.icon = Icon::Exclamation; break;
    case KX_MB_ICONINFORMATION: m.icon = Icon::Information; break;
    default: m.icon = Icon::None; break;
    }
    m.defaultButton = (style & KX_MB_DEFBUTTON2) && m.buttons != Buttons::Ok ? 1 : 0;
    return m;
}

int hookAnswer(Answer a)
{
    switch (a) {
    case Answer::Ok: return KX_IDOK;
    case Answer::Cancel: return KX_IDCANCEL;
    case Answer::Retry: return KX_IDRETRY;
    case Answer::Yes: return KX_IDYES;
    case Answer::No: return KX_IDNO;
    }
    return KX_IDOK;
}

extern "C" {
// C linkage to match kx_message_hook; nothing may escape into the C caller.
static int kx_forms_message_hook(void *, const char *text, const char *caption, unsigned style)
{
    try {
        return hookAnswer(showMessage(messageFromStyle(text, caption, style)));
    } catch (...) {
        // To the C caller a failure looks like a cancelled box.
        return KX_IDCANCEL;
    }
}
}

MessageHook messageHook()
{
    return {&kx_forms_message_hook, nullptr};
}

}  // namespace kx::forms
