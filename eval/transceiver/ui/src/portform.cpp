/*
 * Builds the window for choosing the printer port the cable is on; it only creates and lays out
 * the controls, and connects no handler for the load button itself.
 */
#include "kxtrxui/portform.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Widgets.h"

namespace kxtrxui {

portform::portform(kxeval::EvalForms& forms) : kx::forms::Form(&forms.main())
{
    setObjectName(QStringLiteral("portform"));
    setWindowTitle(QStringLiteral("Port Connector"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(kxeval::makePlainLabel("Choose which active port the cable is conected to on the PC:", this));
    // Radio buttons with the same parent exclude each other in Qt, so no button group is needed.
    // None is checked here, so the window starts without a choice unless other code sets one.
    optLPT1 = kxeval::named(new QRadioButton(QStringLiteral("LPT1 (The usual choice) "), this), "optLPT1");
    optLPT2 = kxeval::named(new QRadioButton(QStringLiteral("LPT2"), this), "optLPT2");
    optPRN = kxeval::named(new QRadioButton(QStringLiteral("PRN"), this), "optPRN");
    v->addWidget(optLPT1);
    v->addWidget(optLPT2);
    v->addWidget(optPRN);
    Command1 = kxeval::named(new QPushButton(QStringLiteral("Load Now"), this), "Command1");
    Command1->setDefault(true);
    v->addWidget(Command1);
    Command2 = kxeval::makeCloseButton(this, "Return to Front Panel", "Command2");
    v->addWidget(Command2);
}

}  // namespace kxtrxui
