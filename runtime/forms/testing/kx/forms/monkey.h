// A seeded random user: picks one enabled, visible control of the shown
// windows and works it the way a person could (types any text, picks any list
// entry, clicks, drags a scroll bar or knob, triggers a menu command). Each
// step is described in words, so a failing run can be replayed by its seed.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "kx/forms/filedialog.h"
#include "kx/forms/messages.h"
#include "kxtest/hang_guard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kx::forms::monkey {

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // 0 .. n-1 (n > 0).
    int below(int n) { return static_cast<int>(word() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    std::uint32_t word() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// The user of a program's file dialog: cancels, or picks one of `names` in
// `folder` (an empty name picks the folder itself; a name in a folder that
// does not exist tries the commands' failure paths).
inline CommonDialog::Chooser randomFileChooser(Random& r, std::string folder, std::vector<std::string> names)
{
    return [&r, folder, names](const CommonDialog::Request&) -> std::optional<CommonDialog::Choice> {
        const int pick = r.below(static_cast<int>(names.size()) + 1);
        if (pick == static_cast<int>(names.size()))
            return std::nullopt;
        return CommonDialog::Choice{QString::fromStdString(folder + "/" + names[static_cast<std::size_t>(pick)]), 1};
    };
}

// Texts a user could type into any box: numbers of every shape, garbage,
// huge and negative values, a decimal comma, nothing, and very long lines.
inline QString anyText(Random& r)
{
    static const char* const shapes[] = {
        "0", "1", "-1", "7", "433.92", "868,3", "1e308", "-1e308", "1E400", "4294967296",
        "2147483648", "-2147483649", "99999999999999999999", "0x1F", "&H7FFF", "&HFFFFFFFF",
        "FFFFFFFF", "ZZ", "", " ", "  12  ", "1.2.3", "--5", "+", ".", ",", "NaN", "inf",
        "-0", "0.000000001", "65535", "65536", "255", "256", "-32768", "32768", "1,5", "3.5e2",
        "\t", "%s%n", "é", "٣", "12abc", "abc12", "1 000",
    };
    const int n = static_cast<int>(std::size(shapes));
    switch (r.below(6)) {
    case 0: return QString::number(static_cast<std::int32_t>(r.word()));
    case 1: return QString::number(r.below(2000) - 100) + (r.chance(50) ? "." : ",") + QString::number(r.below(1000));
    case 2: {
        QString s;
        const int len = r.chance(20) ? 2000 + r.below(3000) : r.below(40);
        for (int i = 0; i < len; ++i) s += QChar(static_cast<char16_t>(0x20 + r.below(0x5F)));
        return s;
    }
    case 3: return QString(r.below(400) + 1, QChar(u'0' + static_cast<char16_t>(r.below(10))));
    default: return QString::fromUtf8(shapes[r.below(n)]);
    }
}

// One thing a user can work.
struct Target {
    QWidget* widget = nullptr;  // null for a menu command
    QAction* action = nullptr;
    bool closeBox = false;      // the window's close box
};

inline void collectActions(const QList<QAction*>& actions, std::vector<Target>& out)
{
    for (QAction* a : actions) {
        if (!a->isEnabled() || !a->isVisible() || a->isSeparator()) continue;
        if (QMenu* sub = a->menu())
            collectActions(sub->actions(), out);
        else
            out.push_back({nullptr, a});
    }
}

// A scroll area's own bars scroll a view; they are no control of the program.
inline bool insideScrollArea(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (p->inherits("QAbstractScrollArea")) return true;
    return false;
}

// The workable controls of one window, in a stable order.
inline void collectWorkable(QWidget* top, std::vector<Target>& out)
{
    out.push_back({top, nullptr, true});
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != top) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A combo box's own editor is worked through the combo box.
            if (!e->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget())) out.push_back({w, nullptr});
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                   qobject_cast<QAbstractButton*>(w)) {
            if (!insideScrollArea(w)) out.push_back({w, nullptr});
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            collectActions(bar->actions(), out);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // Labels that answer clicks say so by a signal of their own.
            if (label->metaObject()->indexOfSignal("clicked()") >= 0) out.push_back({w, nullptr});
        }
    }
}

// What a user can reach: the modal window when one is open, else every shown window.
inline std::vector<Target> workable()
{
    std::vector<Target> out;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        collectWorkable(modal, out);
        return out;
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->inherits("QMenu")) collectWorkable(top, out);
    return out;
}

inline QString describe(QWidget* w)
{
    QString where = w->window() ? w->window()->windowTitle() : QString();
    QString name = w->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) name += " \"" + b->text() + "\"";
    return QString("[%1] %2 %3").arg(where, QString::fromLatin1(w->metaObject()->className()), name);
}

// Works one control; returns what was done.
inline QString act(const Target& t, Random& r)
{
    if (t.action) {
        const QString text = "menu \"" + t.action->text() + "\"";
        t.action->trigger();
        return text;
    }
    QWidget* w = t.widget;
    const QString who = describe(w);
    if (t.closeBox) {
        w->close();
        return who + " close box";
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QString text = anyText(r);
        const int how = r.below(4);
        // Typed keys: the test library types ASCII only; other texts are pasted.
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x7F;
        if (how == 0 && ascii) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text.left(60));
        } else {
            e->setText(text);
        }
        if (how >= 2) QTest::keyClick(e, Qt::Key_Return);
        if (how == 3) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(e, &out);
        }
        return who + " text \"" + (text.size() > 40 ? text.left(40) + "...(" + QString::number(text.size()) + ")" : text) + "\"";
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && r.chance(40)) {
            const QString text = anyText(r);
            c->setEditText(text);
            if (c->lineEdit()) QTest::keyClick(c->lineEdit(), Qt::Key_Return);
            return who + " edit \"" + text.left(40) + "\"";
        }
        if (c->count() == 0) return who + " empty list";
        const int i = r.below(c->count());
        c->setCurrentIndex(i);
        return who + " index " + QString::number(i);
    }
    if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
        const int span = s->maximum() - s->minimum();
        if (r.chance(20)) {
            // A click anywhere on it, the middle and the edges included.
            const QPoint at(r.below(std::max(1, s->width())), r.below(std::max(1, s->height())));
            const QPoint point = r.chance(20) ? s->rect().center() : at;
            QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, point);
            return who + QString(" mouse at %1,%2").arg(point.x()).arg(point.y());
        }
        if (r.chance(30)) {
            const QAbstractSlider::SliderAction actions[] = {
                QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub,
                QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum};
            const int a = r.below(6);
            s->triggerAction(actions[a]);
            return who + " action " + QString::number(a);
        }
        const int v = s->minimum() + (span > 0 ? r.below(span + 1) : 0);
        s->setValue(v);
        return who + " value " + QString::number(v);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
        return who + " click";
    }
    QTest::mouseClick(w, Qt::LeftButton);
    return who + " label click";
}

// The user of the message boxes: answers each with any of its buttons.
// Installed while it lives. onGuiThread sends the boxes of other threads the
// real road, through the GUI thread, as a shown box would.
class RandomAnswers : public MessagePresenter {
public:
    explicit RandomAnswers(std::uint32_t seed, bool onGuiThread = false) : random_(seed), onGuiThread_(onGuiThread)
    {
        setMessagePresenter(this);
    }
    ~RandomAnswers() override { setMessagePresenter(nullptr); }
    RandomAnswers(const RandomAnswers&) = delete;
    RandomAnswers& operator=(const RandomAnswers&) = delete;

    Answer present(const Message& m) override
    {
        std::lock_guard lock(mutex_);
        ++count_;
        const bool first = random_.chance(50);
        switch (m.buttons) {
        case Buttons::OkCancel: return first ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo: return first ? Answer::Yes : Answer::No;
        case Buttons::RetryCancel: return first ? Answer::Retry : Answer::Cancel;
        default: return Answer::Ok;
        }
    }
    bool answersOnAnyThread() const override { return !onGuiThread_; }
    int count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    Random random_;
    bool onGuiThread_;
    int count_ = 0;
};

// One fault of the board or its cable (a boardsim::SimBoard), now and then.
// A lasting fault (unplugged, a silent or a slow board) is mended at the next
// fault; `lasting` says whether one is on.
template <class Board>
QString injectLinkFault(Board& board, Random& r, bool& lasting)
{
    if (lasting) {
        board.reconnect();
        board.setStatusSilent(false);
        board.delayReplies(std::chrono::milliseconds(0));
        lasting = false;
        return "board mended";
    }
    switch (r.below(9)) {
    case 0: board.failOutTransfers(1 + r.below(3)); return "OUT transfers fail";
    case 1: board.shortenNextReply(static_cast<std::size_t>(r.below(4))); return "short reply";
    case 2: board.zeroLengthPiece(); return "empty IN piece";
    case 3: board.failInPiece(r.below(2)); return "IN piece fails";
    case 4: board.failOutPiece(r.below(2)); return "request piece fails";
    case 5: board.injectCommError(static_cast<std::uint8_t>(r.below(256))); return "comm error";
    case 6:
        board.setStatusSilent(true);
        lasting = true;
        return "board silent";
    case 7:
        board.delayReplies(std::chrono::milliseconds(5 + r.below(30)));
        lasting = true;
        return "board slow";
    default:
        board.disconnect();
        lasting = true;
        return "board disconnected";
    }
}

// Works one control; an exception that escapes the program's handlers is
// returned as text in `escaped` instead of propagating.
inline QString actCatching(const Target& t, Random& r, std::string& escaped)
{
    try {
        return act(t, r);
    } catch (const std::exception& e) {
        escaped = std::string("threw ") + e.what();
    } catch (...) {
        escaped = "threw";
    }
    return "exception";
}

// A step that goes on this long has hung. A hang guard, not a speed limit:
// the longest steps of the walks (a print, a file command with the board
// silent) take a second or less on a machine busy with three loops a core.
inline constexpr std::chrono::milliseconds kStepHangGuard = 2 * kxtest::kHangGuard;

// Aborts the process, with the steps that led there, when one step runs far
// beyond any reasonable time: a hang shows as a report, not a stuck test.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit = kStepHangGuard)
        : limit_(limit), thread_([this] { watch(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void begin(const QString& what)
    {
        std::lock_guard lock(mutex_);
        history_.push_back(what.toStdString());
        if (history_.size() > 30) history_.pop_front();
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }
    void end()
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    std::string history() const
    {
        std::lock_guard lock(mutex_);
        std::string s;
        for (const std::string& h : history_) s += "  " + h + "\n";
        return s;
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(100));
            if (running_ && std::chrono::steady_clock::now() - started_ > limit_) {
                std::fprintf(stderr, "step hangs; the last steps:\n");
                for (const std::string& h : history_) std::fprintf(stderr, "  %s\n", h.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::chrono::milliseconds limit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> history_;
    std::chrono::steady_clock::time_point started_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// Steps and seed of a run; MONKEY_STEPS and MONKEY_SEED explore further.
inline int stepsToRun(int committed)
{
    const char* v = std::getenv("MONKEY_STEPS");
    return v ? std::atoi(v) : committed;
}
inline std::uint32_t seedToUse(std::uint32_t committed)
{
    const char* v = std::getenv("MONKEY_SEED");
    return v ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : committed;
}

}  // namespace kx::forms::monkey
