/*
 * Builds two small windows whose controls change register fields through Kxr8879Program. The
 * windows hold no settings of their own: a toggle or button calls the program, which stores the
 * value and refreshes the register captions.
 */
#include "kxtxui/Kxr8879Windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Widgets.h"
#include "kxtx/kxr8879.h"
#include "kxtxui/Kxr8879Program.h"

namespace kxtxui {

using kxeval::named;

// The main window becomes the parent, so it must exist before this form is built.
frmOtherFeatures::frmOtherFeatures(Kxr8879Program& program, kxeval::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmOtherFeatures"));
    setWindowTitle(QStringLiteral("Other Features"));
    auto* outer = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Puts a caption and its toggle on one grid row and returns the toggle, so that it can be kept
    // in a member and connected below.
    const auto row = [this, g](int r, const char* caption, const char* name) {
        auto* t = named(new kx::forms::Toggle(this), name);
        g->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 0);
        g->addWidget(t, r, 1);
        return t;
    };
    TogDataInvert = row(0, "Data Invert:", "TogDataInvert");
    togprescaler = row(1, "RF Prescaler:", "togprescaler");
    TogLDP = row(2, "Lock Detect Precision:", "TogLDP");
    outer->addLayout(g);
    Command1 = kxeval::makeCloseButton(this, "Return to Front Panel", "Command1");
    outer->addWidget(Command1);

    // The handlers refer to the program object itself, which must outlive this window.
    Kxr8879Program& p = program_;
    using F = kxtx::Kxr8879Field;
    // Data invert has its own handler because it also swaps the ASK labels on the front panel; the
    // other two only set a bit.
    connect(TogDataInvert, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.dataInvertToggled(on); });
    connect(togprescaler, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.setFlag(F::Prescaler, on, 1, 0); });
    connect(TogLDP, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.setFlag(F::LockDetectPrecision, on, 1, 0); });
}

// Brings the toggles in line with the stored fields on loading.
void frmOtherFeatures::Form_Load() { program_.otherFeaturesLoad(); }

frmTestModes::frmTestModes(Kxr8879Program& program, kxeval::EvalForms& forms) : kx::forms::Form(&forms.main())
{
    setObjectName(QStringLiteral("frmTestModes"));
    setWindowTitle(QStringLiteral("Testmodes"));
    auto* outer = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    cmdNormTest = named(new QPushButton(QStringLiteral("Write"), this), "cmdNormTest");
    cmdWriteTest = named(new QPushButton(QStringLiteral("Write"), this), "cmdWriteTest");
    g->addWidget(new QLabel(QStringLiteral("Normal Mode:"), this), 0, 0);
    g->addWidget(cmdNormTest, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Rnd Data to MuxOut:"), this), 1, 0);
    g->addWidget(cmdWriteTest, 1, 1);
    outer->addLayout(g);
    outer->addWidget(new QLabel(QStringLiteral("Note: Ensure correct MuxOut option is selected"), this));
    Command2 = kxeval::makeCloseButton(this, "Return to Front Panel", "Command2");
    outer->addWidget(Command2);
    // The two buttons differ only in the mode stored: 0 for normal operation, 4 for random data.
    // Neither touches the mux selection, hence the note above.
    connect(cmdNormTest, &QPushButton::clicked, this, [&program] { program.testModeWrite(0); });
    connect(cmdWriteTest, &QPushButton::clicked, this, [&program] { program.testModeWrite(4); });
}

}  // namespace kxtxui
