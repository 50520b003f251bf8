#include "kxevalui/EvalForms.h"

#include "kxevalui/Editing.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxevalui/EvalMain.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/aboutform.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

EvalForms::EvalForms(EvalProgram& program, FormsServices services)
    : program_(program), services_(std::move(services))
{
    kx::forms::setProgramTitle(QString::fromStdString(program_.constants().title));
    // The default Help menu's window; a program may provide its own.
    provide(QStringLiteral("aboutform"), [this] { return std::make_unique<aboutform>(*this); });
}

EvalForms::~EvalForms()
{
    // Dialogs first: they are children of the front panel.
    closeWindows();
    main_.reset();
}

void EvalForms::closeWindows()
{
    closing_ = true;
    windows_.clear();
}

std::unique_ptr<EvalMain> EvalForms::makeMain() { return program_.createMain(*this); }

EvalMain& EvalForms::main()
{
    if (!main_) {
        main_ = makeMain();
        main_->finishBuild();
    }
    return *main_;
}

void EvalForms::provide(const QString& name, FormFactory make)
{
    windows_.erase(name);  // a loaded placeholder goes with its holder
    provided_[name] = std::move(make);
}

kx::forms::Form& EvalForms::window(const QString& name, const QString& caption)
{
    auto& holder = windows_[name];
    if (!holder) {
        FormFactory make = provided_.count(name) ? provided_[name] : FormFactory([this, name, caption] {
            auto w = std::make_unique<kx::forms::Form>(&main());
            w->setObjectName(name);
            w->setWindowTitle(caption);
            auto* layout = new QVBoxLayout(w.get());
            auto* text = new QLabel(QStringLiteral("%1 is not built yet.").arg(caption), w.get());
            text->setObjectName(QStringLiteral("NotBuiltText"));
            layout->addWidget(text);
            layout->addWidget(makeCloseButton(w.get(), "OK", "Command1"));
            return w;
        });
        // Pressing any of its buttons leaves a marked entry box first.
        holder = std::make_unique<kx::forms::FormHolder<kx::forms::Form>>([this, make = std::move(make)] {
            std::unique_ptr<kx::forms::Form> w = leavingEntries(make());
            // However a window goes (its return button or its close box), the
            // captions then show what its entries left in the fields.
            QObject::connect(w.get(), &QObject::destroyed, &main(), [this] {
                if (!closing_)
                    program_.assembleRegisters();
            });
            return w;
        });
    }
    return (*holder)();
}

void EvalForms::showWindow(const QString& name, const QString& caption, bool modal)
{
    kx::forms::Form& w = window(name, caption);
    if (modal)
        w.showModal();
    else
        w.showModeless();
}

bool EvalForms::windowLoaded(const QString& name) const
{
    const auto it = windows_.find(name);
    return it != windows_.end() && it->second && it->second->loaded();
}

void EvalForms::message(const std::string& text, kx::forms::Icon icon, const std::string& caption,
                        bool beep)
{
    kx::forms::Message m;
    m.text = QString::fromStdString(text);
    m.icon = icon;
    m.caption = QString::fromStdString(caption);
    m.beep = beep;
    kx::forms::showMessage(m);
}

void EvalForms::endProgram()
{
    if (services_.endProgram)
        services_.endProgram();
}

}  // namespace kxeval
