/*
 * Converts text between the Windows-1252 code page and UTF-8, one character at a time and with no
 * state kept between calls. Towards UTF-8, each byte is mapped to a code point and then encoded,
 * which cannot be refused. The other way decodes a code point, looks up its byte, and gives up on
 * the whole text at the first sequence or character that has none. Both directions use the same
 * table for 0x80-0x9F, so a byte turned into UTF-8 comes back as itself.
 */
#include "kx/linkconfig/cp1252.h"

#include <cstdint>

namespace kx::linkconfig {

namespace {

// 0x80-0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c)
{
    // Three lengths are enough because the caller passes a char16_t; a code point above 0xFFFF
    // would need a fourth. For example, 0x20AC becomes E2 82 AC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The next character of UTF-8 text at pos (advanced past it), or nothing
// for a malformed, overlong or surrogate sequence.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& pos)
{
    // The caller must ensure pos < s.size(); at least one byte is consumed.
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) { more = 1; c = lead & 0x1Fu; }
    else if ((lead & 0xF0) == 0xE0) { more = 2; c = lead & 0x0Fu; }
    else if ((lead & 0xF8) == 0xF0) { more = 3; c = lead & 0x07u; }
    else return std::nullopt;
    for (int i = 0; i < more; ++i) {
        if (pos >= s.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(s[pos++]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (b & 0x3Fu);
    }
    // The least code point for each count of continuation bytes: C0 A9 decodes to 0x29, below
    // 0x80, and is refused as overlong.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t c)
{
    // 0x80-0x9F must go through the table: U+0080 has no byte, since 0x80 is the euro sign, while
    // U+0081 gives 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i) {
        const char16_t mapped = kHigh[i];
        // An undefined byte stands for the control character of its own value.
        if ((mapped != 0 && mapped == c) || (mapped == 0 && c == 0x80 + i))
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Utf8FromCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::optional<std::string> Cp1252FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> c = NextUtf8(utf8, pos);
        if (!c) return std::nullopt;
        const std::optional<unsigned char> b = UnicodeToCp1252(*c);
        if (!b) return std::nullopt;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

}  // namespace kx::linkconfig
