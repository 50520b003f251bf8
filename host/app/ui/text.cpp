/*
 * Maps text one unit at a time between Windows-1252 bytes and QString, so the length never
 * changes; a character held as a surrogate pair therefore comes out as two question marks.
 */
#include "text.h"

#include "kx/linkconfig/cp1252.h"

namespace hostui {

QString fromCp1252(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) out.append(QChar(kx::linkconfig::Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string toCp1252(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const auto b = kx::linkconfig::UnicodeToCp1252(ch.unicode());
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

}  // namespace hostui
