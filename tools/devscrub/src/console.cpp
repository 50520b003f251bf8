#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <sys/stat.h>

#include "devscrub/devscrub.h"
#include "fsutil.h"

namespace devscrub {

void ConsoleProgress::Report(int step, int total, std::string_view text, int mode) {
    char head[16];
    std::snprintf(head, sizeof head, "%02d%% ", total >= 0 ? step * 100 / (total + 1) : 0);
    std::string line = head;
    // An error text carries its own line end: the line end below ends it.
    line += text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
    if (line.size() < 79) line.append(79 - line.size(), ' ');
    line += mode == kPassing ? '\r' : '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

std::optional<std::uint16_t> ReadHexArgument(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    unsigned long value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = text[i];
        const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0')
                                        : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;
        if (value > 0xFFFF) return std::nullopt;  // a USB id has 16 bits
    }
    return static_cast<std::uint16_t>(value);
}

std::string UsbHardwareId(std::uint16_t vid, std::uint16_t pid) {
    char b[32];
    std::snprintf(b, sizeof b, "USB\\VID_%04x&PID_%04x", static_cast<unsigned>(vid), static_cast<unsigned>(pid));
    return b;
}

namespace {

// The length of the UTF-8 sequence at `s[i]` and its code point; 0 when the
// bytes there are no well-formed sequence (cut short, overlong, a surrogate,
// past U+10FFFF, a stray continuation byte).
std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned lead = b(0);
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned c = b(k);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

// Code points a terminal acts on or that reorder what is shown around them:
// the C1 controls and the bidirectional marks (the Arabic letter mark, the
// left-to-right and right-to-left marks), embeddings, overrides and isolates.
bool SteersTheTerminal(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        char b[8];
        std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += b;
    }
}

}  // namespace

std::string EscapeName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto u = static_cast<unsigned char>(name[i]);
        if (u < 0x80) {
            // The backslash too: a name holding the text "\x1b" must not
            // read as one that held the byte.
            if (u < 0x20 || u == 0x7f || u == '\\') {
                AppendEscaped(out, name.substr(i, 1));
            } else {
                out += name[i];
            }
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8Sequence(name, i, cp);
        if (len == 0) {
            // A byte of no sequence: 0x80-0x9f alone is a C1 control to an
            // 8-bit terminal, and the others may become one.
            AppendEscaped(out, name.substr(i, 1));
            ++i;
        } else {
            if (SteersTheTerminal(cp)) {
                AppendEscaped(out, name.substr(i, len));
            } else {
                out += name.substr(i, len);
            }
            i += len;
        }
    }
    return out;
}

void PrintUsage(std::FILE* out) {
    std::fputs("Dev Scrub\n"
               "Removes references to device drivers from the registry and .inf files, \n"
               "which has the effect of making an attached device unknown at the time of next entry.\n"
               "This doesn't actually delete the driver - only the OS's reference to it.\n"
               "\n"
               "Can specify a known vid+pid on the command line, vid then pid:\n"
               "  DevScrub 0a12 0001\n"
               "Options: --windir <Windows folder of an installation that is shut down> (required), "
               "--dry-run (change nothing)\n",
               out);
}

int DevScrubMain(std::span<const std::string> args, std::FILE* out, std::FILE* err, const PauseFn& pause,
                 const StepHook& atStep) {
    constexpr int kUsage = 255;
    bool dryRun = false;
    std::optional<std::string> windir;
    std::vector<std::string> numbers;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--windir" && i + 1 < args.size()) {
            windir = args[++i];
        } else if (a.starts_with("--windir=")) {
            windir = a.substr(9);
        } else if (a.starts_with("--")) {
            windir.reset();  // an unknown option or --windir without a folder
            numbers.clear();
            break;
        } else {
            numbers.push_back(a);
        }
    }
    if (!windir || windir->empty() || (numbers.size() != 0 && numbers.size() != 2)) {
        PrintUsage(out);
        std::fflush(out);
        return kUsage;
    }
    // The folder is named, but not one DevScrub can work on: say why. A
    // folder that is there but cannot be opened (no rights) is one of them.
    struct stat st {};
    std::string wrong;
    if (::stat(windir->c_str(), &st) != 0) {
        wrong = errno == ENOENT ? " does not exist" : std::string(" cannot be opened: ") + std::strerror(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        wrong = " is not a folder";
    } else if (Folder top; const int e = Folder::OpenTop(*windir, top)) {
        wrong = std::string(" cannot be opened: ") + std::strerror(e);
    }
    if (!wrong.empty()) {
        std::fprintf(err, "Error encountered: Windows folder %s%s\n", EscapeName(*windir).c_str(), wrong.c_str());
        std::fflush(err);
        return kUsage;
    }
    std::vector<PurgeTarget> own;
    std::span<const PurgeTarget> targets = BuiltInTargets();
    if (numbers.size() == 2) {
        const auto vid = ReadHexArgument(numbers[0]);
        const auto pid = ReadHexArgument(numbers[1]);
        if (!vid || !pid) {
            PrintUsage(out);
            std::fflush(out);
            return kUsage;
        }
        own.push_back({UsbHardwareId(*vid, *pid), std::nullopt});
        targets = own;
        std::fprintf(out, "Purging on %s", own.front().hardwareId.c_str());
    }
    ConsoleProgress sink(out);
    PurgeOptions options;
    options.windowsFolder = *windir;
    options.dryRun = dryRun;
    options.pause = pause;
    options.boxes = err;
    options.atStep = atStep;
    Purger purger(targets, sink, std::move(options));
    const bool clean = purger.RunPurge();
    std::fflush(out);
    return clean ? 1 : 2;
}

}  // namespace devscrub
