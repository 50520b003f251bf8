#include "kx/forms/colours.h"

#include <QGuiApplication>
#include <QPalette>

namespace kx::forms {

QColor vbColour(std::uint32_t value)
{
    if ((value & 0x80000000u) == 0)
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));

    const QPalette pal = QGuiApplication::palette();
    switch (value & 0xFFu) {
    case 0x05: return pal.color(QPalette::Base);             // window
    case 0x08: return pal.color(QPalette::Text);             // window text
    case 0x0D: return pal.color(QPalette::Highlight);        // selection
    case 0x0E: return pal.color(QPalette::HighlightedText);  // selected text
    case 0x0F: return pal.color(QPalette::Button);           // button face
    case 0x10: return pal.color(QPalette::Dark);             // button shadow
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 0x12: return pal.color(QPalette::ButtonText);       // button text
    case 0x14: return pal.color(QPalette::Light);            // 3-D highlight
    case 0x15: return pal.color(QPalette::Shadow);           // 3-D dark shadow
    case 0x16: return pal.color(QPalette::Midlight);         // 3-D light
    case 0x17: return pal.color(QPalette::ToolTipText);      // info text
    case 0x18: return pal.color(QPalette::ToolTipBase);      // info background
    default: return pal.color(QPalette::Window);
    }
}

}  // namespace kx::forms
