/*
 * Turns a message from the host algorithms into a modal box of the forms runtime and hands back
 * the user's answer. AskHost() narrows that answer to yes or no, the form in which the
 * configuration dialog passes it on as a question callback.
 */
#include "boxes.h"

namespace hostdlg {

namespace {

kx::forms::Icon ToForms(host::MessageIcon icon)
{
    switch (icon) {
    case host::MessageIcon::Stop: return kx::forms::Icon::Stop;
    case host::MessageIcon::Question: return kx::forms::Icon::Question;
    case host::MessageIcon::Exclamation: return kx::forms::Icon::Exclamation;
    case host::MessageIcon::Information: return kx::forms::Icon::Information;
    case host::MessageIcon::None: break;
    }
    // None and a value outside the cases both end up here, so the box appears without an icon.
    return kx::forms::Icon::None;
}

kx::forms::Buttons ToForms(host::MessageButtons buttons)
{
    switch (buttons) {
    case host::MessageButtons::OkCancel: return kx::forms::Buttons::OkCancel;
    case host::MessageButtons::YesNo: return kx::forms::Buttons::YesNo;
    case host::MessageButtons::Ok: break;
    }
    return kx::forms::Buttons::Ok;
}

}  // namespace

kx::forms::Answer ShowHostMessage(const host::Message& message)
{
    return kx::forms::showMessage(kx::forms::Message(QString::fromStdString(message.text),
                                                     ToForms(message.icon), ToForms(message.buttons),
                                                     QString::fromStdString(message.caption)));
}

bool AskHost(const host::Message& message)
{
    const kx::forms::Answer a = ShowHostMessage(message);
    // Cancel, No and closing answers all count as false, so a caller goes ahead only on an
    // explicit OK or Yes.
    return a == kx::forms::Answer::Ok || a == kx::forms::Answer::Yes;
}

void ShowNoMemory(const char* text) { ShowHostMessage(host::ErrorMessage(text)); }

}  // namespace hostdlg
