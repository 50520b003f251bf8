#include "kxr8857ui/Kxr8857Forms.h"

#include "kxr8857ui/frmIFCal.h"
#include "kxr8857ui/frmIRcal.h"
#include "kxr8857ui/frmPARamp.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxr8857ui {

Kxr8857Forms::Kxr8857Forms(kxtrxui::TransceiverProgram& roles, kxeval::FormsServices services)
    : kxtrxui::EvalForms(roles, std::move(services))
{
    provide(QStringLiteral("frmPARamp"), [this] { return std::make_unique<frmPARamp>(program(), *this); });
    provide(QStringLiteral("frmIFCal"), [this] { return std::make_unique<frmIFCal>(program(), *this); });
    provide(QStringLiteral("frmIRcal"), [this] { return std::make_unique<frmIRcal>(program(), *this); });
}

Kxr8857Forms::~Kxr8857Forms()
{
    // Dialogs first: they are children of the front panel.
    closeWindows();
    paRampFallback_.reset();
}

frmPARamp& Kxr8857Forms::paRamp()
{
    return typed(QStringLiteral("frmPARamp"), paRampFallback_,
                 [this] { return std::make_unique<frmPARamp>(program(), *this); });
}

}  // namespace kxr8857ui
