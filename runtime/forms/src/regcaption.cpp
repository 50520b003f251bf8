/*
 * A sunken, centred label whose background tells whether its caption has been written: light green
 * while pending, the written colour otherwise. Each change of state or colour goes through
 * applyColour.
 */
#include "kx/forms/regcaption.h"

namespace kx::forms {

RegisterCaption::RegisterCaption(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    applyColour();
}

bool RegisterCaption::showAssembled(const QString &caption)
{
    // Showing the same text again changes nothing, so a caption already marked written does not
    // fall back to pending.
    if (caption == text())
        return false;
    setPending();
    setText(caption);
    return true;
}

void RegisterCaption::setPending()
{
    pending_ = true;
    applyColour();
}

void RegisterCaption::setWritten()
{
    pending_ = false;
    applyColour();
}

void RegisterCaption::setWrittenColour(std::uint32_t vbColourValue)
{
    writtenColour_ = vbColourValue;
    applyColour();
}

QColor RegisterCaption::backgroundColour() const
{
    return palette().color(QPalette::Window);
}

void RegisterCaption::applyColour()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, vbColour(pending_ ? colour::LightGreen : writtenColour_));
    setPalette(pal);
}

}  // namespace kx::forms
