#include "kx/forms/form.h"

#include <QPushButton>

#include <algorithm>

#include <QCloseEvent>
#include <QEventLoop>
#include <QAbstractButton>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>

#include <atomic>

namespace kx::forms {
namespace {
std::atomic<int> nonBlockingModals{0};
}

NonBlockingModals::NonBlockingModals() { ++nonBlockingModals; }
NonBlockingModals::~NonBlockingModals() { --nonBlockingModals; }
bool NonBlockingModals::active() { return nonBlockingModals.load() > 0; }

QSize openingSize(QWidget &window)
{
    window.ensurePolished();
    QLayout *layout = window.layout();
    if (layout)
        layout->activate();  // sets the window's minimum size from its contents
    return window.sizeHint().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
}

void sizeForOpening(QWidget &window)
{
    if (window.testAttribute(Qt::WA_Resized))
        return;
    const QSize size = openingSize(window);
    if (size.isValid())
        window.resize(size);
}

Form::Form(QWidget *parent) : QDialog(parent, parent ? Qt::Dialog : Qt::Window)
{
    setModal(false);
}

Form::~Form()
{
    if (modalLoop_)
        modalLoop_->quit();
    if (detach_)
        detach_();
}

void Form::load()
{
    if (loaded_ || loading_)
        return;
    loading_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{loading_};
    Form_Load();
    loaded_ = true;
}

void Form::showModal()
{
    if (modalLoop_) {  // already in its modal show
        raise();
        activateWindow();
        return;
    }
    // Qt takes a new modality only when the window is shown again.
    if (isVisible() && windowModality() != Qt::ApplicationModal)
        QDialog::hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    if (NonBlockingModals::active())
        return;
    QPointer<Form> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self)
        modalLoop_ = nullptr;
}

void Form::showModeless()
{
    if (modalLoop_) {
        raise();
        return;
    }
    if (isVisible() && windowModality() != Qt::NonModal)
        QDialog::hide();
    setWindowModality(Qt::NonModal);
    show();
    raise();
    activateWindow();
}

void Form::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Form_Unload();
    const bool held = static_cast<bool>(detach_);
    if (held) {
        auto detach = std::move(detach_);
        detach_ = nullptr;
        detach();
    }
    hide();
    if (held)
        deleteLater();
    else
        unloaded_ = false;  // a window without a holder can be shown again as it is
}

void Form::setVisible(bool visible)
{
    // On showing, QDialog makes its first push button the default when none is,
    // so Enter in any box would press a button the window never named.
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    const bool named = std::any_of(buttons.begin(), buttons.end(),
                                   [](const QPushButton *b) { return b->isDefault(); });
    if (visible)
        sizeForOpening(*this);
    QDialog::setVisible(visible);
    if (visible && !named)
        for (QPushButton *b : buttons)
            if (b->isDefault() && !b->hasFocus())
                b->setDefault(false);
}

void Form::closeEvent(QCloseEvent *event)
{
    if (closeBoxPressesCancel_ && cancelButton_) {
        // The button's handler decides how the window goes (unloaded, or
        // reloaded hidden); an unavailable button is not bypassed.
        event->ignore();
        if (cancelButton_->isEnabled())
            cancelButton_->click();
        return;
    }
    unload();
    event->accept();
}

void Form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (modalLoop_ && !isVisible())
        modalLoop_->quit();
}

}  // namespace kx::forms

namespace kx::forms {

void Form::keyPressEvent(QKeyEvent *event)
{
    // QDialog would hide the window on Escape, leaving it neither shown nor
    // unloaded and skipping what its return button does on the way out.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (cancelButton_) {
            // A return button that is unavailable right now is not bypassed.
            if (cancelButton_->isEnabled() && cancelButton_->isVisible())
                cancelButton_->click();
        } else {
            close();  // a window without one closes as its close box does
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kx::forms
