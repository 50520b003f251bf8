// The programs write colours as &H00BBGGRR values or as system colours
// (&H80000000 + the system colour index). This is the one place they become Qt colours.
#pragma once

#include <QColor>

#include <cstdint>

namespace kx::forms {

namespace colour {
inline constexpr std::uint32_t LightGreen = 0x0080FF80u;  // a register word not yet written
inline constexpr std::uint32_t Light3D = 0x80000016u;     // system 3-D light: a written word
inline constexpr std::uint32_t ButtonFace = 0x8000000Fu;  // system button face
}  // namespace colour

// A system colour maps to the application palette's nearest role
// (button face: Button, 3-D light: Midlight, 3-D highlight: Light, 3-D shadow: Dark,
// window: Base, window text: Text, ...); an unknown one to the window colour.
QColor vbColour(std::uint32_t value);

}  // namespace kx::forms
