#include <cctype>
#include <cstdio>
#include <sys/stat.h>

#include "devscrub/devscrub.h"

namespace devscrub {

void ConsoleProgress::Report(int step, int total, std::string_view text, int mode) {
    char head[16];
    std::snprintf(head, sizeof head, "%02d%% ", total >= 0 ? step * 100 / (total + 1) : 0);
    std::string line = head;
    line += text;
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

std::string EscapeName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned>(u));
            out += b;
        } else {
            out += c;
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

int DevScrubMain(std::span<const std::string> args, std::FILE* out, std::FILE* err, const PauseFn& pause) {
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
    struct stat st {};
    if (!windir || windir->empty() || ::stat(windir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        (numbers.size() != 0 && numbers.size() != 2)) {
        PrintUsage(out);
        std::fflush(out);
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
    Purger purger(targets, sink, std::move(options));
    const bool clean = purger.RunPurge();
    std::fflush(out);
    return clean ? 1 : 2;
}

}  // namespace devscrub
