#include "kxevalui/Editing.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>

#include "kx/forms/messages.h"
#include "kxeval/messages.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {

class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit* box, int characters) : QValidator(box), box_(box), characters_(characters) {}

    State validate(QString& input, int& /*pos*/) const override
    {
        // A text set from code may be longer; shortening it stays possible.
        if (input.size() <= characters_ || input.size() < box_->text().size())
            return Acceptable;
        return Invalid;
    }

private:
    QLineEdit* box_;
    int characters_;
};

// One box under the entry rule; a child of the box, so it goes with it.
class Entry : public QObject {
public:
    Entry(QLineEdit* box, std::string caption) : QObject(box), box_(box), caption_(std::move(caption))
    {
        setObjectName(QStringLiteral("kxevalEntryRule"));
        inEffect_ = box->text();
        all().push_back(this);
        box->installEventFilter(this);
    }
    ~Entry() override { std::erase(all(), this); }

    static std::vector<Entry*>& all()
    {
        static std::vector<Entry*> entries;
        return entries;
    }
    static Entry* of(const QLineEdit* box)
    {
        return box ? box->findChild<Entry*>(QStringLiteral("kxevalEntryRule"), Qt::FindDirectChildrenOnly) : nullptr;
    }

    // The handler run of the box (nested runs restore the outer one).
    static Entry*& running()
    {
        static Entry* e = nullptr;
        return e;
    }

    // Runs the handler of a box that acts when left: a text it does not take
    // goes at once.
    // A box whose handler runs when it is left: what the user types is not
    // in effect before that.
    void actOnLeave() { actsOnLeave_ = true; }
    void runLeaveHandler(const std::function<void()>& handler)
    {
        shownByHandler_ = false;
        runHandler(handler);
        if (marked_)
            leave(!shownByHandler_);
    }

    void runHandler(const std::function<void()>& handler)
    {
        Entry* outer = running();
        running() = this;
        verdict_ = Verdict::None;
        refusalSeen_ = false;
        held_.clear();
        why_.clear();
        struct Back {
            Entry* outer;
            ~Back() { running() = outer; }
        } back{outer};
        handler();
        running() = outer;
        if (verdict_ == Verdict::NotTaken || (verdict_ == Verdict::None && refusalSeen_)) {
            std::string why = why_;
            for (const std::string& h : held_)
                why = why.empty() ? h : sentences({why, h});
            mark(why);
        } else {
            take();
        }
    }

    void textSetInEffect() { take(); }
    void taken()
    {
        if (running() == this)
            verdict_ = Verdict::Taken;
        else
            take();
    }
    void notTaken(const std::string& why)
    {
        // Only the box's own handler decides that its text is not taken: a
        // later calculation that cannot use a text in effect changes nothing.
        if (running() != this)
            return;
        verdict_ = Verdict::NotTaken;
        if (!why.empty())
            why_ = why;
    }
    bool hold(const Message& m)
    {
        if (m.kind == MessageKind::Refusal)
            refusalSeen_ = true;
        if (!m.untilLeft) {
            shownByHandler_ = true;
            return false;
        }
        held_.push_back(m.text);
        return true;
    }

    bool marked() const { return marked_; }
    QString inEffect() const { return marked_ ? inEffect_ : box_->text(); }

    // The user leaves the box (or a command starts): a marked box shows the
    // value in effect again. False when it was marked.
    bool leave(bool say = true)
    {
        if (!marked_)
            return true;
        if (box_->text() != refused_) {
            // Code set another text without the handler: that text stands.
            take();
            return true;
        }
        const QString shown = refused_;
        const std::string why = reason_;
        {
            const QSignalBlocker quiet(box_);
            box_->setText(inEffect_);
        }
        unmarkLook();
        marked_ = false;
        const std::string text =
            sentences({caption_ + ": \"" + shown.toStdString() + "\" was not taken", why,
                       "The box shows the value in effect, \"" + inEffect_.toStdString() + "\", again"});
        if (say)
            kx::forms::showMessage(QString::fromStdString(text), kx::forms::Icon::Exclamation);
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Code may set the box's text without its handler; the text of a box
        // that is not marked is in effect, so the user's first key starts from it.
        const QEvent::Type t = event->type();
        if (watched == box_ && !marked_ && !actsOnLeave_ &&
            (t == QEvent::KeyPress || t == QEvent::InputMethod || t == QEvent::FocusIn || t == QEvent::Drop))
            inEffect_ = box_->text();
        if (watched == box_ && t == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            // A box or menu opening over the window is not the user leaving.
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                leave();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    enum class Verdict { None, Taken, NotTaken };

    void take()
    {
        if (marked_)
            unmarkLook();
        marked_ = false;
        inEffect_ = box_->text();
    }
    void mark(const std::string& why)
    {
        if (!marked_) {
            palette_ = box_->palette();
            tip_ = box_->toolTip();
        }
        marked_ = true;
        refused_ = box_->text();
        reason_ = why;
        QPalette p = palette_;
        p.setColor(QPalette::Text, Qt::red);
        box_->setPalette(p);
        box_->setToolTip(why.empty() ? QStringLiteral("Not taken: the value in effect is \"%1\".").arg(inEffect_)
                                     : QString::fromStdString(why));
    }
    void unmarkLook()
    {
        box_->setPalette(palette_);
        box_->setToolTip(tip_);
    }

    QLineEdit* box_;
    std::string caption_;
    QString inEffect_;
    bool marked_ = false;
    QString refused_;
    std::string reason_;
    QPalette palette_;
    QString tip_;
    Verdict verdict_ = Verdict::None;
    bool refusalSeen_ = false;
    bool shownByHandler_ = false;
    bool actsOnLeave_ = false;
    std::vector<std::string> held_;
    std::string why_;
};

}  // namespace

void makeEditable(QComboBox* list)
{
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    // Qt selects the entry matching the typed text when the box loses focus.
    QObject::disconnect(list->lineEdit(), &QLineEdit::editingFinished, list, nullptr);
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(-1);
}

QComboBox* makeEditableList(QWidget* parent, const char* name, const std::vector<std::string>& items)
{
    QComboBox* list = makeList(parent, name, items);
    makeEditable(list);
    return list;
}

void limitTyping(QLineEdit* box, int characters) { box->setValidator(new TypingLimit(box, characters)); }

void onEntry(QLineEdit* box, std::string caption, std::function<void()> handler)
{
    Entry* e = Entry::of(box);
    if (!e)
        e = new Entry(box, std::move(caption));
    QObject::connect(box, &QLineEdit::textChanged, e, [e, h = std::move(handler)] { e->runHandler(h); });
}

void onLeave(QLineEdit* box, std::string caption, std::function<void()> handler)
{
    Entry* e = Entry::of(box);
    if (!e)
        e = new Entry(box, std::move(caption));
    e->actOnLeave();
    QObject::connect(box, &QLineEdit::editingFinished, e, [e, h = std::move(handler)] { e->runLeaveHandler(h); });
    // Text set from code (setText clears the modified mark) is in effect.
    QObject::connect(box, &QLineEdit::textChanged, e, [e, box] {
        if (!box->isModified())
            e->textSetInEffect();
    });
}

void entryTaken(QLineEdit* box)
{
    if (Entry* e = Entry::of(box))
        e->taken();
}

void entryNotTaken(QLineEdit* box, const std::string& why)
{
    if (Entry* e = Entry::of(box))
        e->notTaken(why);
}

void entryVerdict(QLineEdit* box, bool taken)
{
    if (taken)
        entryTaken(box);
    else
        entryNotTaken(box);
}

void setTextInEffect(QLineEdit* box, const std::string& text)
{
    {
        const QSignalBlocker quiet(box);
        box->setText(QString::fromStdString(text));
    }
    if (Entry* e = Entry::of(box))
        e->textSetInEffect();
}

bool entryMarked(const QLineEdit* box)
{
    const Entry* e = Entry::of(box);
    return e && e->marked();
}

std::string textInEffect(const QLineEdit* box)
{
    const Entry* e = Entry::of(box);
    return (e ? e->inEffect() : box->text()).toStdString();
}

bool holdForEntry(const Message& m)
{
    Entry* e = Entry::running();
    return e && e->hold(m);
}

bool leaveEntries()
{
    bool none = true;
    const std::vector<QPointer<Entry>> entries(Entry::all().begin(), Entry::all().end());
    for (const QPointer<Entry>& e : entries)
        if (e && !e->leave())
            none = false;
    return none;
}

void leaveEntriesFirst(QAction* entry)
{
    QObject::connect(entry, &QAction::triggered, entry, [] { leaveEntries(); });
}

void leaveEntriesFirst(QAbstractButton* button)
{
    // `pressed` comes before `clicked`, from the mouse and from click() alike.
    const char* const hooked = "kxevalLeavesEntries";
    if (button->property(hooked).toBool())
        return;
    button->setProperty(hooked, true);
    QObject::connect(button, &QAbstractButton::pressed, button, [] { leaveEntries(); });
}

void leaveEntriesOnButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        leaveEntriesFirst(b);
}

}  // namespace kxeval
