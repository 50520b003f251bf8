// Windows and their lifetime.
//
// Form is the base of every window: Form_Load() is its load step, Form_Unload()
// runs when it is unloaded (Return button or close box), showModal() blocks the
// caller until the window is hidden or unloaded, showModeless() does not.
// Enter presses the default button (QPushButton::setDefault), or a button that has
// the focus; in a window with no default button it presses nothing. Escape presses the
// cancel button -- the window's return or close button, Cancel where a window has
// OK and Cancel -- so it runs that button's handler, never a bare hide; a window
// that names none (it has no such button) closes as by its close box. A window whose
// way out does work of its own (setCloseBoxPressesCancel) has its close box press the
// cancel button too, so closing it never skips that work. Close a Form with
// unload() or hide(), not with QDialog's accept()/reject()/exec().
//
// FormHolder<W> is the lazy holder of one window: the first touch (holder() or
// holder->) creates the window hidden and runs its load step; it then stays loaded,
// hidden or shown, until unload() destroys it with its state, and the next touch
// loads a fresh one. A load step may touch other holders, or its own (it gets the
// window being loaded, whose load step is not run again).
//
// NonBlockingModals: while one lives (tests), showModal() shows the window and
// returns at once, leaving it shown.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <utility>

class QAbstractButton;
class QEventLoop;

namespace kx::forms {

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Runs the load step unless it has run: for a window without a holder (the
    // main window); a holder loads its window itself.
    void load();
    void showModal();
    void showModeless();
    // Hides the window and runs Form_Unload. A window of a holder is then
    // destroyed (later, so a handler of its own may call this) and the holder
    // forgets it; a window without a holder only hides.
    void unload();
    bool isLoading() const { return loading_; }
    bool isUnloaded() const { return unloaded_; }
    bool isInModalShow() const { return modalLoop_ != nullptr; }
    void setCancelButton(QAbstractButton *button) { cancelButton_ = button; }
    QAbstractButton *cancelButton() const { return cancelButton_; }
    void setCloseBoxPressesCancel(bool presses) { closeBoxPressesCancel_ = presses; }

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public:
    void setVisible(bool visible) override;

private:
    template <class> friend class FormHolder;

    std::function<void()> detach_;  // set by the holder that owns this window
    QEventLoop *modalLoop_ = nullptr;
    QAbstractButton *cancelButton_ = nullptr;
    bool closeBoxPressesCancel_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    bool unloaded_ = false;
};

template <class W>
class FormHolder {
public:
    using Factory = std::function<std::unique_ptr<W>()>;

    explicit FormHolder(Factory make) : make_(std::move(make)) {}
    FormHolder()
        requires std::is_default_constructible_v<W>
        : make_([] { return std::make_unique<W>(); })
    {
    }
    ~FormHolder()
    {
        if (base_) {
            base_->detach_ = nullptr;
            delete base_;
        }
    }
    FormHolder(const FormHolder &) = delete;
    FormHolder &operator=(const FormHolder &) = delete;

    // The window, loaded on first touch.
    W &operator()()
    {
        if (form_)
            return *form_;
        W *w = make_().release();
        Form *base = w;
        form_ = w;
        base_ = base;
        w->setAttribute(Qt::WA_QuitOnClose, false);
        // Also runs when something else destroys the window.
        base->detach_ = [this, base] {
            if (base_ == base)
                form_ = nullptr, base_ = nullptr;
        };
        try {
            base->load();
        } catch (...) {
            // A failed load leaves nothing loaded; the next touch tries again.
            base->detach_ = nullptr;
            if (base_ == base)
                form_ = nullptr, base_ = nullptr;
            base->hide();
            base->deleteLater();
            throw;
        }
        return *w;
    }
    W *operator->() { return &(*this)(); }

    bool loaded() const { return form_ != nullptr; }
    // The window when loaded, without loading it.
    W *ifLoaded() const { return form_; }
    void unload()
    {
        if (base_)
            base_->unload();
    }

private:
    Factory make_;
    W *form_ = nullptr;
    Form *base_ = nullptr;  // the same window, usable while it is being destroyed
};

// The size a window opens at: its size hint, within its minimum and maximum
// sizes. Qt's own first-show sizing caps a window at two thirds of its screen,
// so a panel wider than that opened squeezed to its minimum on one screen and
// whole on another, and never as its picture shows it; a form is laid out to
// be seen whole.
QSize openingSize(QWidget &window);
// Gives a window that neither its code nor its user has sized its opening
// size. Every window's show goes through it (a Form's, the evaluation
// programs' front panel), and so does rendering a hidden window, so a picture
// of a window has the size users see it open at.
void sizeForOpening(QWidget &window);

// Test hook: modal shows return at once while an instance lives.
class NonBlockingModals {
public:
    NonBlockingModals();
    ~NonBlockingModals();
    NonBlockingModals(const NonBlockingModals &) = delete;
    NonBlockingModals &operator=(const NonBlockingModals &) = delete;
    static bool active();
};

}  // namespace kx::forms
