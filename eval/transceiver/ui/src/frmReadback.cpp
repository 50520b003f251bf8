/*
 * Builds the readback window, where a kind of value is chosen, read from the part and shown as
 * text. The program's constants choose the captions, the list and which result labels exist, so
 * one form serves several variants. Choices and clicks go to TransceiverProgram, and after a read
 * the window grows if the new texts need more height. Leaving it only closes it.
 */
#include "kxtrxui/frmReadback.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxeval/readback_texts.h"
#include "kxtrx/readback_lines.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/Main.h"
#include "kxevalui/Widgets.h"

namespace kxtrxui {

frmReadback::frmReadback(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmReadback"));
    const TransceiverConstants::ReadbackParts& parts = program.constants().readback;
    setWindowTitle(QString::fromStdString(parts.title));
    auto* outer = new QVBoxLayout(this);

    if (!parts.listCaption.empty())
        outer->addWidget(new QLabel(QString::fromStdString(parts.listCaption), this));
    auto* top = new QHBoxLayout;
    // An empty list in the constants selects the shared one. The program is told only the chosen
    // index, so the order of the items carries their meaning.
    cmbReadback = kxeval::makeList(this, "cmbReadback", parts.items.empty() ? kxeval::readbackItems() : parts.items);
    cmdReadback = kxeval::named(new QPushButton(QStringLiteral("Readback !"), this), "cmdReadback");
    cmdReadback->setToolTip(
        QStringLiteral("Initiates Readback, by sending a series of clock pulses to the sCLK pin"));
    top->addWidget(cmbReadback);
    top->addWidget(cmdReadback);
    outer->addLayout(top);

    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QString::fromStdString(parts.valueCaption), this), 0, 0);
    lblReadbackDisplay = kxeval::named(new QLabel(this), "lblReadbackDisplay");
    values->addWidget(lblReadbackDisplay, 0, 1);
    lblReadbackSpecificDisplay = kxeval::named(new QLabel(this), "lblReadbackSpecificDisplay");
    lblReadbackSpecificDisplay->setWordWrap(true);
    values->addWidget(lblReadbackSpecificDisplay, 1, 0, 1, 2);
    // The two variants create different labels: Label4 and Label8 here, Label2, Label3 and an ADC
    // label otherwise. Code that writes results must use the set that belongs to the variant.
    if (program.constants().readbackRssiLines == kxtrx::RssiLines::CorrectionAndValue) {
        Label4 = kxeval::named(new QLabel(this), "Label4");
        Label8 = kxeval::named(new QLabel(this), "Label8");
        values->addWidget(Label4, 2, 0, 1, 2);
        values->addWidget(Label8, 3, 0, 1, 2);
    } else {
        Label2 = kxeval::named(new QLabel(this), "Label2");
        Label3 = kxeval::named(new QLabel(this), "Label3");
        const std::string& adcName = program.constants().readbackAdcLine;
        adcLevel = kxeval::named(new QLabel(this), adcName.c_str());
        // adcLevel points to the ADC label under every name; for these two names the matching
        // member becomes a second pointer to the same label.
        if (adcName == "Label4")
            Label4 = adcLevel;
        else if (adcName == "Label123")
            Label123 = adcLevel;
        values->addWidget(Label2, 2, 0, 1, 2);
        values->addWidget(Label3, 3, 0, 1, 2);
        values->addWidget(adcLevel, 4, 0, 1, 2);
    }
    outer->addLayout(values);
    // A set Label2 shows that the second variant was built, which means Label3 and adcLevel exist
    // too. This relies on Label2 starting out null.
    if (!parts.gainLabels && Label2) {
        Label2->hide();
        Label3->hide();
        adcLevel->hide();
    }

    Label5 = kxeval::named(new QLabel(QString::fromStdString(parts.note), this), "Label5");
    Label5->setWordWrap(true);
    outer->addWidget(Label5);

    ADC_Status = kxeval::named(new QGroupBox(QStringLiteral("ADC Status"), this), "ADC_Status");
    auto* adc = new QHBoxLayout(ADC_Status);
    Tog_ADC_Enable = kxeval::named(new kx::forms::Toggle(ADC_Status), "Tog_ADC_Enable");
    Tog_ADC_Enable->setToolTip(QStringLiteral("Click here to turn the oscillator circuitry on/off"));
    adc->addWidget(Tog_ADC_Enable);
    adc->addStretch();
    outer->addWidget(ADC_Status);

    Command2 = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command2");
    setCancelButton(Command2);
    Command2->setToolTip(
        QStringLiteral("Press this to return to the frontpage - Write to part has not occurred"));
    outer->addWidget(Command2);

    TransceiverProgram& p = program_;
    kxeval::onChosen(cmbReadback, [&p](int i) { p.readbackKindChosen(i); });
    connect(cmdReadback, &QPushButton::clicked, this, [this, &p] {
        // The window may be destroyed while the read is running. QPointer then turns null and the
        // resize is skipped, where a plain this would dangle.
        QPointer<frmReadback> self(this);
        p.readbackRead();
        if (self)
            self->fitTexts();
    });
    connect(Tog_ADC_Enable, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.readbackAdcToggled(on); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmReadback::Form_Load() { program_.readbackLoad(); }

// Unlike the demodulator window, no registers are assembled on the way out.
void frmReadback::Command2_Click() { unload(); }

void frmReadback::fitTexts()
{
    QLayout* l = layout();
    // Brings the layout up to date with the texts just set before it is measured.
    l->activate();
    // Wrapped labels get taller as the window gets narrower, so the height is asked for the
    // present width. At 300 wide and 380 high with 420 needed, the window becomes 300 by 420; at
    // 500 high it is left alone, since it only ever grows here.
    const int needed = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
    if (height() < needed)
        resize(width(), needed);
}

}  // namespace kxtrxui
