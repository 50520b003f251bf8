/*
 * Builds the about box from the program's constants, with one button that closes it. A program
 * that uses nameKxr8857AboutTexts has to call it before programFault checks its constants, since
 * empty about texts count as a fault when the Help menu opens this window.
 */
#include "kxevalui/aboutform.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

void nameKxr8857AboutTexts(ProgramConstants& c)
{
    c.aboutDescription = "An evaluation tool for the NVR KXR8857 low-power narrow-band transceiver";
    c.aboutRevision = "REV 3.3 Release, June 2010";
}

aboutform::aboutform(EvalForms& forms) : kx::forms::Form(&forms.main())
{
    setObjectName(QStringLiteral("aboutform"));
    setWindowTitle(QStringLiteral("Who's behind this software ?"));
    auto* v = new QVBoxLayout(this);
    const ProgramConstants& c = forms.program().constants();
    lblDescription = makePlainLabel(c.aboutDescription, this, "lblDescription");
    lblCompany = makePlainLabel("NVR\n4 Foundry Lane, Meadow Park\nEastbridge EB2 7QX", this, "lblCompany");
    lblRevision = makePlainLabel(c.aboutRevision, this, "lblRevision");
    // A copy of the label's palette with one colour changed, so its other colours stay as they
    // were.
    QPalette red = lblRevision->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblRevision->setPalette(red);
    Command1 = makeCloseButton(this, "OK", "Command1");
    // makeCloseButton has already made this the cancel button; being the default as well lets
    // Enter close the box.
    Command1->setDefault(true);
    // The casts give the braced list a single element type, which the loop needs because the
    // pointers are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(lblDescription), static_cast<QWidget*>(lblCompany),
                       static_cast<QWidget*>(lblRevision), static_cast<QWidget*>(Command1)})
        v->addWidget(w);
}

}  // namespace kxeval
