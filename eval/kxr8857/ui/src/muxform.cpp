/*
 * Builds the muxout window with one radio button per mux code from the muxOptions table. A click
 * on an option gets no handler here; the choice is taken up when Return calls updateMux, then
 * assembleRegisters, then unload.
 */
#include "kxr8857ui/muxform.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/EvalProgram.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/Widgets.h"

namespace kxr8857ui {

muxform::muxform(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("muxform"));
    setWindowTitle(QStringLiteral("Muxout Options"));
    auto* outer = new QVBoxLayout(this);
    // Radio buttons with the same parent exclude each other, so options must hold these and no
    // unrelated ones.
    options = new QWidget(this);
    auto* g = new QGridLayout(options);
    const auto& table = kxr8857::muxOptions();
    for (int code = 0; code < kxr8857::kMuxCodes; ++code) {
        const kxr8857::MuxOption& o = table[static_cast<std::size_t>(code)];
        auto* option = new QRadioButton(QString::fromUtf8(o.caption.data(), qsizetype(o.caption.size())), options);
        // The code serves as row, array index and name alike: code 3 sits in row 3 as lblmux3.
        option->setObjectName(QStringLiteral("lblmux%1").arg(code));
        lblmux[static_cast<std::size_t>(code)] = option;
        g->addWidget(option, code, 0);
        if (!o.note.empty()) {
            auto* note = new QLabel(QString::fromUtf8(o.note.data(), qsizetype(o.note.size())), options);
            note->setWordWrap(true);
            g->addWidget(note, code, 1);
        }
    }
    outer->addWidget(options);
    Command1 = named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command1");
    Command1->setDefault(true);
    outer->addWidget(Command1);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void muxform::Form_Load() { program_.muxLoad(); }
void muxform::UpdateMux() { program_.updateMux(); }

void muxform::Command1_Click()
{
    // Has to come before assembleRegisters, or the registers would be built with the previous
    // choice.
    program_.updateMux();
    program_.assembleRegisters();
    unload();
}

}  // namespace kxr8857ui
