#include "kx/forms/fonts.h"

#include <QFontDatabase>

namespace kx::forms {

QFont sansSerifFont(int pointSize)
{
    // "Sans Serif" is the family fontconfig and Qt both read as the generic kind.
    QFont font(QStringLiteral("Sans Serif"), pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont fixedPitchFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    return font;
}

}  // namespace kx::forms
