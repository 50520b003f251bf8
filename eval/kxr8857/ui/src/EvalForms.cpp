#include "kxr8857ui/EvalForms.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxr8857ui/EvalProgram.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/frmClockOut.h"
#include "kxr8857ui/frmPARamp.h"
#include "kxr8857ui/frmPowerdown.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxr8857ui/muxform.h"
#include "kxr8857ui/synthform.h"

namespace kxr8857ui {

EvalForms::EvalForms(EvalProgram& program, FormsServices services)
    : program_(program), services_(std::move(services))
{
    kx::forms::setProgramTitle(QString::fromStdString(program_.constants().title));
    synth_ = std::make_unique<kx::forms::FormHolder<synthform>>(
        [this] { return std::make_unique<synthform>(program_, *this); });
    testModes_ = std::make_unique<kx::forms::FormHolder<frmTestModes>>(
        [this] { return std::make_unique<frmTestModes>(program_, *this); });
    provide(QStringLiteral("muxform"), [this] { return std::make_unique<muxform>(program_, *this); });
    provide(QStringLiteral("frmClockOut"), [this] { return std::make_unique<frmClockOut>(program_, *this); });
    provide(QStringLiteral("frmPowerdown"), [this] { return std::make_unique<frmPowerdown>(program_, *this); });
    provide(QStringLiteral("frmPARamp"), [this] { return std::make_unique<frmPARamp>(program_, *this); });
}

EvalForms::~EvalForms()
{
    // Dialogs first: they are children of the front panel.
    windows_.clear();
    testModes_.reset();
    synth_.reset();
    main_.reset();
}

Main& EvalForms::main()
{
    if (!main_)
        main_ = std::make_unique<Main>(program_, *this);
    return *main_;
}

synthform& EvalForms::synth() { return (*synth_)(); }
bool EvalForms::synthLoaded() const { return synth_->loaded(); }
void EvalForms::unloadSynth() { synth_->unload(); }

frmTestModes& EvalForms::testModes() { return (*testModes_)(); }
bool EvalForms::testModesLoaded() const { return testModes_->loaded(); }
void EvalForms::unloadTestModes() { testModes_->unload(); }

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
            auto* ok = new QPushButton(QStringLiteral("OK"), w.get());
            layout->addWidget(ok);
            kx::forms::Form* form = w.get();
            QObject::connect(ok, &QPushButton::clicked, form, [form] { form->unload(); });
            return w;
        });
        holder = std::make_unique<kx::forms::FormHolder<kx::forms::Form>>(std::move(make));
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

// The windows below are provided by the constructor; their captions are their own.
muxform& EvalForms::mux() { return dynamic_cast<muxform&>(window(QStringLiteral("muxform"), {})); }
frmClockOut& EvalForms::clockOut()
{
    return dynamic_cast<frmClockOut&>(window(QStringLiteral("frmClockOut"), {}));
}
frmPowerdown& EvalForms::bias()
{
    return dynamic_cast<frmPowerdown&>(window(QStringLiteral("frmPowerdown"), {}));
}
frmPARamp& EvalForms::paRamp() { return dynamic_cast<frmPARamp&>(window(QStringLiteral("frmPARamp"), {})); }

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

}  // namespace kxr8857ui
