/*
 * Converts between typed text and the bytes, addresses and words it stands for. Numbers go through
 * ReadPrefixedInt, and each caller then applies its own range and its own value for bad input.
 * Test data goes through ParseTestData, by mode, and RenderBytes is the way back; ConvertTestData
 * chains the two.
 */
#include "host/test_data.h"

#include <cstdio>

#include "kx/linkconfig/scan.h"

namespace host {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An integer with its base taken from its prefix, as the C library's
// base-0 conversion reads it. The magnitude saturates instead of wrapping.
struct PrefixedInt {
    // Kept apart from the magnitude so that InRange can refuse negatives while ParseDataWord wraps
    // them.
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool too_large = false;  // above 0xFFFFFFFF
};

// Stops at the first character that is no digit of the base and reports no error: "12z" gives 12,
// and text without digits gives 0.
PrefixedInt ReadPrefixedInt(std::string_view text) {
    PrefixedInt r;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) r.negative = text[i++] == '-';
    int base = 10;
    // The prefix counts only with a hex digit behind it; a bare "0x" falls through to octal and
    // reads as 0.
    if (i + 2 < text.size() + 0 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        // The leading 0 stays in place and is read as a digit: "017" is 15.
        base = 8;
    }
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0 || d >= base) break;
        // Accumulation ends once the value passes 32 bits, so the 64-bit magnitude cannot overflow
        // however long the text is.
        if (!r.too_large) {
            r.magnitude = r.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            if (r.magnitude > 0xFFFFFFFFu) r.too_large = true;
        }
    }
    return r;
}

// The value as a signed number, or nothing when it is out of the range that matters.
bool InRange(const PrefixedInt& v, std::uint32_t max, std::uint32_t& out) {
    if (v.too_large) return false;
    // "-0" still passes as 0.
    if (v.negative && v.magnitude != 0) return false;
    if (v.magnitude > max) return false;
    out = static_cast<std::uint32_t>(v.magnitude);
    return true;
}

}  // namespace

// Returns 0xFFFF for a value outside 0 to 255, since each byte value is a legal result.
std::uint16_t ParseAddress8(std::string_view text) {
    std::uint32_t v = 0;
    return InRange(ReadPrefixedInt(text), 0xFF, v) ? static_cast<std::uint16_t>(v) : std::uint16_t{0xFFFF};
}

// The result is a signed 32-bit value so that -1 can mark bad input while 0xFFFF stays a valid
// address.
std::int32_t ParseAddress16(std::string_view text) {
    std::uint32_t v = 0;
    return InRange(ReadPrefixedInt(text), 0xFFFF, v) ? static_cast<std::int32_t>(v) : -1;
}

// Negative input wraps, so "-1" gives 0xFFFFFFFF, the same result as a number that is too large.
std::uint32_t ParseDataWord(std::string_view text) {
    const PrefixedInt v = ReadPrefixedInt(text);
    if (v.too_large) return 0xFFFFFFFFu;
    const auto m = static_cast<std::uint32_t>(v.magnitude);
    return v.negative ? 0u - m : m;
}

// Pairs up hex digits; another character closes a lone digit as a byte of its own. "1 23" gives
// 0x01, 0x23, and "123" gives 0x12, 0x03.
std::vector<std::uint8_t> ParseHexBytes(std::string_view text, std::size_t limit) {
    std::vector<std::uint8_t> out;
    int pending = -1;
    std::size_t i = 0;
    while (out.size() < limit) {
        // Without this skip, "0x41" would yield an extra 0x00 from the prefix. The index cannot
        // pass the end of the text, which substr requires, because the NUL case below leaves the
        // loop there.
        if (text.substr(i).starts_with("0x")) {
            i += 2;
            continue;
        }
        // A NUL ends the text as it would a C string.
        const char c = i < text.size() ? text[i] : '\0';
        const int d = HexDigit(c);
        if (pending >= 0) {
            out.push_back(static_cast<std::uint8_t>(d >= 0 ? pending * 16 + d : pending));
            pending = -1;
        } else if (d >= 0) {
            pending = d;
        }
        // Checked after the digit handling, so that a digit still pending at the end is stored
        // first.
        if (c == '\0') break;
        ++i;
    }
    return out;
}

// Expects the backslash at text[0] without checking it. The used count tells the caller how many
// characters to step over, backslash included.
Escape DecodeEscape(std::string_view text) {
    Escape e;
    if (text.size() < 2 || text[1] == '\0') return e;
    const char c = text[1];
    e.has_byte = true;
    e.used = 2;
    switch (c) {
    case 'a': e.byte = 0x07; return e;
    case 'b': e.byte = 0x08; return e;
    case 'f': e.byte = 0x0C; return e;
    case 'n': e.byte = 0x0A; return e;
    case 'r': e.byte = 0x0D; return e;
    case 't': e.byte = 0x09; return e;
    case 'v': e.byte = 0x0B; return e;
    case '0': e.byte = 0x00; return e;
    case 'x': {
        unsigned v = 0;
        std::size_t k = 2;
        // Takes at most two hex digits: "\x414" is 0x41 followed by a plain 4. With no digit the
        // byte is 0 and used stays 2.
        for (; k < text.size() && k < 4 && HexDigit(text[k]) >= 0; ++k) {
            v = v * 16 + static_cast<unsigned>(HexDigit(text[k]));
        }
        e.byte = static_cast<std::uint8_t>(v);
        e.used = k;
        return e;
    }
    default:
        break;
    }
    if (c >= '1' && c <= '7') {
        unsigned v = 0;
        std::size_t k = 1;
        // Up to three octal digits: "\101" is 65, and "\777" is 511, cut to 0xFF.
        for (; k < text.size() && k < 4 && text[k] >= '0' && text[k] <= '7'; ++k) {
            v = v * 8 + static_cast<unsigned>(text[k] - '0');
        }
        e.byte = static_cast<std::uint8_t>(v);
        e.used = k;
        return e;
    }
    // '"', '\'', '?', '\\' and every other character stand for themselves.
    e.byte = static_cast<std::uint8_t>(c);
    return e;
}

std::vector<std::uint8_t> ParseEscapedText(std::string_view text, std::size_t limit) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0' && out.size() < limit) {
        if (text[i] != '\\') {
            out.push_back(static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        const Escape e = DecodeEscape(text.substr(i));
        // A completed escape uses at least two characters; a lone backslash at the end adds no
        // byte. The default Escape must still have a used count above 0, or the loop would not
        // advance.
        if (e.used >= 2) out.push_back(e.byte);
        i += e.used;
    }
    return out;
}

std::vector<std::uint8_t> ParseTestData(int mode, std::string_view text, std::size_t limit) {
    if (mode == kHexMode) return ParseHexBytes(text, limit);
    if (mode == kTextMode) return ParseEscapedText(text, limit);
    return {};
}

// With escapes on, unprintable bytes in text mode become \xNN and can be parsed back; with escapes
// off they all turn into one placeholder character and are lost.
std::string RenderBytes(int mode, const std::uint8_t* bytes, std::size_t count, bool escapes) {
    constexpr std::size_t kMaxText = 1023;
    std::string out;
    char buf[8];
    for (std::size_t i = 0; i < count && out.size() < kMaxText; ++i) {
        const std::uint8_t b = bytes[i];
        switch (mode) {
        case kHexMode:
            std::snprintf(buf, sizeof buf, "%02X ", b);
            out += buf;
            break;
        case kTextMode:
            // A backslash shown as itself would start an escape when the text
            // is read back, so with escapes on it is written as one.
            if (b >= 0x20 && b <= 0x7E && !(escapes && b == '\\')) {
                out += static_cast<char>(b);
            } else if (escapes) {
                std::snprintf(buf, sizeof buf, "\\x%02X", b);
                out += buf;
            } else {
                out += '\x95';
            }
            break;
        case kHexPrefixMode:
            std::snprintf(buf, sizeof buf, "0x%02X ", b);
            out += buf;
            break;
        default:
            return {};
        }
    }
    // The last item can overshoot: in the prefixed mode 205 bytes take 1025 characters, cut here
    // to 1023.
    if (out.size() > kMaxText) out.resize(kMaxText);
    return out;
}

std::string RenderBytes(int mode, const std::vector<std::uint8_t>& bytes, bool escapes) {
    return RenderBytes(mode, bytes.data(), bytes.size(), escapes);
}

// Refuses 0 as well; the upper bound catches the 0xFFFF that ParseAddress8 returns for bad text.
DestinationResult LeaveDestination(std::string_view text) {
    const std::uint16_t v = ParseAddress8(text);
    if (v < 1 || v > 255) return {};
    return {true, kx::linkconfig::HexText(v, 2)};
}

// Bad text ends up as 0xFF, the low byte of that 0xFFFF.
std::uint8_t DestinationAddress(std::string_view text) {
    return static_cast<std::uint8_t>(ParseAddress8(text));
}

std::string ByteCountText(int mode, std::string_view text) {
    return "(" + std::to_string(ParseTestData(mode, text, kMaxTestData).size()) + " bytes)";
}

// Escapes are on so that unprintable bytes survive a later switch back from text mode.
std::string ConvertTestData(std::string_view text, int old_mode, int new_mode) {
    return RenderBytes(new_mode, ParseTestData(old_mode, text, kModeSwitchLimit), true);
}

EepromAddressResult LeaveEepromAddress(std::string_view text) {
    const std::int32_t v = ParseAddress16(text);
    EepromAddressResult r;
    r.valid = v != -1;
    // Rounds down to a word boundary, so 0x1237 becomes 0x1234. For bad text the address is
    // 0xFFFC, so valid has to be checked first.
    r.address = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFC);
    if (r.valid) r.text = kx::linkconfig::HexText(r.address, 4);
    return r;
}

// Unlike LeaveEepromAddress, keeps the low two bits; bad text gives 0xFFFF.
std::uint16_t EepromCommandAddress(std::string_view text) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(ParseAddress16(text)));
}

std::vector<std::string> HexDumpLines(const std::uint8_t* data, std::size_t length) {
    std::vector<std::string> lines;
    for (std::size_t o = 0; o < length; o += 16) {
        const std::size_t n = std::min<std::size_t>(16, length - o);
        const std::string hex = RenderBytes(kHexMode, data + o, n, false);
        const std::string text = RenderBytes(kTextMode, data + o, n, false);
        char head[16];
        std::snprintf(head, sizeof head, "Hex %04X : ", static_cast<unsigned>(o));
        std::string line = head + hex;
        // A full row is 16 * 3 = 48 characters; padding to 50 lines up the text column, so a row
        // of 4 bytes gets 38 spaces.
        line.append(hex.size() < 50 ? 50 - hex.size() : 0, ' ');
        line += ' ';
        line += text;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace host
