// Faces by kind, as the desktop resolves them. A family name of one platform
// ("Arial", "Courier", "Sans") is whatever face each desktop substitutes for it,
// serif on some and of another height on others; a kind is the face the
// desktop chose for it, the one the rest of its programs show.
#pragma once

#include <QFont>

namespace kx::forms {

QFont sansSerifFont(int pointSize);
QFont fixedPitchFont(int pointSize);

}  // namespace kx::forms
