/*
 * Offers a list of options as radio buttons and leaves their meaning to the handlers object. The
 * constructor asks it once for a view and builds the window from that; loading, updating, Load Now
 * and returning are then passed on to it. lblmux and codes run in parallel, and the lookups by
 * button or by code depend on that.
 */
#include "kxevalui/muxform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/MuxClockOut.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

muxform::muxform(MuxClockOutHandlers& handlers, EvalForms& forms)
    : kx::forms::Form(&forms.main()), handlers_(handlers)
{
    const MuxWindowView view = handlers_.muxView();
    setObjectName(QStringLiteral("muxform"));
    setWindowTitle(qs(view.title));
    auto* outer = new QVBoxLayout(this);
    options = new QWidget(this);
    auto* g = new QGridLayout(options);
    int row = 0;
    for (const MuxOptionView& o : view.options) {
        auto* option = new QRadioButton(qs(o.caption), options);
        option->setObjectName(QStringLiteral("lblmux%1").arg(o.code));
        // Both lists must grow together, since an index into one is used on the other.
        lblmux.push_back(option);
        codes.push_back(o.code);
        g->addWidget(option, row, 0);
        // A hidden option keeps its button and code, so option() and selectCode() still find it.
        if (o.hidden)
            option->hide();
        if (!o.note.empty()) {
            auto* note = new QLabel(qs(o.note), options);
            note->setWordWrap(true);
            g->addWidget(note, row, 1);
        }
        ++row;
    }
    outer->addWidget(options);
    auto* buttons = new QHBoxLayout;
    if (view.loadNow) {
        Command3 = named(new QPushButton(QStringLiteral("Load Now"), this), "Command3");
        Command3->setToolTip(qs(view.loadNowTip));
        buttons->addWidget(Command3);
        connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    }
    Command1 = named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command1");
    setCancelButton(Command1);
    Command1->setDefault(true);
    buttons->addWidget(Command1);
    outer->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Gives the first button with this code, or null when none has it.
QRadioButton* muxform::option(int code) const
{
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return lblmux[i];
    return nullptr;
}

// Returns -1 when no button is checked.
int muxform::selectedCode() const
{
    for (std::size_t i = 0; i < lblmux.size(); ++i)
        if (lblmux[i]->isChecked())
            return codes[i];
    return -1;
}

void muxform::selectCode(int code)
{
    // Clearing first means that a code without a button leaves nothing selected instead of the
    // previous choice.
    kx::forms::clearOptions(options);
    if (QRadioButton* o = option(code))
        o->setChecked(true);
}

void muxform::Form_Load() { handlers_.muxLoad(); }
void muxform::UpdateMux() { handlers_.updateMux(); }
void muxform::Command3_Click() { handlers_.muxLoadNow(); }

void muxform::Command1_Click()
{
    // The handler runs before unload, while the window and its selection are still there to be
    // read.
    handlers_.muxReturn();
    unload();
}

}  // namespace kxeval
