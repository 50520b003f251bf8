/*
 * Converts a typed number between decibel and volt units in a window of its own. The chosen option
 * selects the kind of conversion, convert works on the raw text, and the outcome is either an
 * answer in the second box or messages and an emptied input. No register or board is touched.
 */
#include "kxevalui/conversionform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kxeval/conversion.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {
// A reference page on decibels and volts (a reserved example domain: no vendor's).
const char* const kReferenceAddress = "https://www.example.org/reference/db-dbm-volt-conversion";
}  // namespace

conversionform::conversionform(EvalForms& forms) : kx::forms::Form(&forms.main()), forms_(forms)
{
    setObjectName(QStringLiteral("conversionform"));
    setWindowTitle(QStringLiteral("Conversion Calculator"));
    auto* outer = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Text1 = named(new QLineEdit(this), "Text1");
    Text1->setToolTip(QStringLiteral("Type in a numerical value here."));
    g->addWidget(new QLabel(QStringLiteral("I've got...."), this), 0, 0);
    g->addWidget(Text1, 0, 1);

    auto* options = new QGroupBox(this);
    // The four options share this group box as parent, and Qt makes radio buttons with one parent
    // exclusive, so choosing one clears the others.
    auto* ov = new QVBoxLayout(options);
    ov->addWidget(new QLabel(QStringLiteral("Convert from"), options));
    Option1 = named(new QRadioButton(QStringLiteral("dBm to Volt"), options), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("Volt to dBm"), options), "Option2");
    Option3 = named(new QRadioButton(QStringLiteral("dB to Volt"), options), "Option3");
    Option4 = named(new QRadioButton(QStringLiteral("Volt to dB"), options), "Option4");
    for (QRadioButton* o : {Option1, Option2, Option3, Option4})
        ov->addWidget(o);
    // Spans both columns, so the frame is as wide as a label and its box together.
    g->addWidget(options, 1, 0, 1, 2);

    Text2 = named(new QLineEdit(this), "Text2");
    g->addWidget(new QLabel(QStringLiteral("Answer:"), this), 2, 0);
    g->addWidget(Text2, 2, 1);
    outer->addLayout(g);

    Command1 = named(new QPushButton(QStringLiteral("Perform Conversion"), this), "Command1");
    Command3 = named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command3");
    setCancelButton(Command3);
    outer->addWidget(Command1);
    outer->addWidget(Command3);

    auto* links = new QGroupBox(QStringLiteral("Useful Links:"), this);
    txtLink = named(new QLineEdit(QString::fromLatin1(kReferenceAddress), links), "txtLink");
    // Read-only rather than disabled, so the address can still be selected and copied.
    txtLink->setReadOnly(true);
    (new QVBoxLayout(links))->addWidget(txtLink);
    outer->addWidget(links);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// Starts with one option checked; from then on the user can change the choice but not clear it.
void conversionform::Form_Load() { Option1->setChecked(true); }

void conversionform::Command1_Click()
{
    // Options 2 to 4 are tested in turn and everything else counts as dBm to volt, so Option1 is
    // not asked and a state with nothing checked still has a defined result.
    const Conversion kind = Option2->isChecked()   ? Conversion::VoltToDbm
                            : Option3->isChecked() ? Conversion::DbToVolt
                            : Option4->isChecked() ? Conversion::VoltToDb
                                                   : Conversion::DbmToVolt;
    const ConversionResult r = convert(Text1->text().toStdString(), kind);
    // Shown whether or not there is an answer, so a conversion that succeeds can also carry a
    // message.
    forms_.program().show(r.messages);
    // With an answer the input stays, ready for another conversion of the same number. Without
    // one, the input is cleared and focused for retyping, while the answer box keeps its earlier
    // text.
    if (r.answer) {
        Text2->setText(QString::fromStdString(*r.answer));
        return;
    }
    Text1->clear();
    Text1->setFocus();
}

void conversionform::Command3_Click() { unload(); }

}  // namespace kxeval
