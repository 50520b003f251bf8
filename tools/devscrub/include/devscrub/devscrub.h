// DevScrub: makes a Windows installation that is shut down forget the board's
// driver binding, so that the board shows up as a new device next time.
// Works on the installation's Windows folder (a mounted partition or VM disk):
// .inf files naming the board are renamed aside, and the board's device
// instances are deleted from the SYSTEM hive. Qt-free.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devscrub {

struct PurgeTarget {
    std::string hardwareId;                  // "USB\VID_4E56&PID_B400"
    std::optional<std::string> description;  // driver description, or none
};

// The 21 targets a run without vid and pid works through, in order.
std::span<const PurgeTarget> BuiltInTargets();

// Line modes of a report.
enum ReportMode : int {
    kPassing = 1,  // overwritten by the next line
    kFinding = 2,
    kFinal = 3,
    kError = 4,
};

class Folder;

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Report(int step, int total, std::string_view text, int mode) = 0;
};

// Prints "%02d%% %s" padded with blanks to 79 characters, ended by a carriage
// return for passing lines and a line feed for the others.
class ConsoleProgress : public ProgressSink {
public:
    explicit ConsoleProgress(std::FILE* out = stdout) : out_(out) {}
    void Report(int step, int total, std::string_view text, int mode) override;

private:
    std::FILE* out_;
};

using PauseFn = std::function<void(std::chrono::milliseconds)>;
void RealPause(std::chrono::milliseconds ms);

// Called at the named steps of a run, so that a test can hold the run there
// and do something else meanwhile: "locked" (the Windows folder is locked and
// nothing is read yet), "hive read" (the SYSTEM hive is read and edited in
// memory), "hive written" (the new hive is synced under its temporary name,
// not yet renamed over SYSTEM).
using StepHook = std::function<void(std::string_view step)>;

struct PurgeOptions {
    std::filesystem::path windowsFolder;
    bool dryRun = false;
    PauseFn pause = RealPause;
    std::FILE* boxes = stderr;  // where message-box texts go
    StepHook atStep;
};

class Purger {
public:
    static constexpr int kTotal = 600;
    // Files are searched in pieces of this size, never loaded whole.
    static constexpr std::size_t kReadChunk = 64 * 1024;

    Purger(std::span<const PurgeTarget> targets, ProgressSink& sink, PurgeOptions options);
    virtual ~Purger();
    Purger(const Purger&) = delete;
    Purger& operator=(const Purger&) = delete;

    // True when the run ended without reporting an error, skipping the
    // registry or stopping early.
    bool RunPurge();

    // Exposed for the tests. A path given here is opened as given; what lies
    // below it is never reached through a link.
    bool ScanInfFolder(const std::filesystem::path& folder);
    // Which of the texts the file holds, ignoring ASCII case. Nothing when the
    // file cannot be read (a link, not a regular file, no rights, a failed
    // read), with the reason in `why`.
    std::optional<std::vector<bool>> FileContainsText(const std::filesystem::path& path,
                                                      std::span<const std::string> texts,
                                                      std::string* why = nullptr);
    std::optional<bool> FileContainsText(const std::filesystem::path& path, const std::string& text);
    // Moves the file to "<path>.%04x" with the first number no entry of its
    // folder has, ignoring case. Returns the new path, or nothing when the
    // file does not exist or the move failed (reported).
    std::optional<std::filesystem::path> RenameAside(const std::filesystem::path& path);
    void ReportLastError();
    int step() const { return step_; }

protected:
    virtual void Report(int step, std::string_view text, int mode);

private:
    enum class Reach { kFound, kMissing, kFailed };
    // Opens the subfolder `name` of `parent`, found ignoring case; a failure
    // or a link is reported.
    Reach Enter(const Folder& parent, std::string_view name, Folder& out);
    bool Lock(const Folder& windows);
    bool ScanFolder(const Folder& folder);
    bool Matches(const std::vector<bool>& found) const;
    void FinishCompanions(const Folder& folder, const std::vector<std::string>& names);
    std::optional<std::vector<bool>> SearchFile(int dirfd, const std::string& name, const std::string& shown,
                                                std::span<const std::string> texts, std::string& why);
    std::optional<std::string> RenameAsideIn(const Folder& folder, const std::string& name);
    void NextStep();
    void ReportError(const std::string& reason);
    void PurgeRegistry(const Folder& windows);
    void Pause();
    void Step(std::string_view name);

    int step_ = 0;
    std::span<const PurgeTarget> targets_;
    ProgressSink& sink_;
    PurgeOptions options_;
    std::vector<std::string> texts_;              // distinct ids and descriptions
    std::vector<std::size_t> idText_, descText_;  // per target, index into texts_
    std::vector<char> buffer_;                    // one bounded read buffer for the run
    bool troubled_ = false;
};

// Reads a command-line number: leading blanks, an optional "0x", then hex
// digits up to the first other character; no digits give 0. Nothing when the
// value does not fit 16 bits.
std::optional<std::uint16_t> ReadHexArgument(std::string_view text);
// "USB\VID_%04x&PID_%04x".
std::string UsbHardwareId(std::uint16_t vid, std::uint16_t pid);
// Names as "\xNN" wherever a terminal could act on their bytes: C0 controls
// and DEL, C1 controls (U+0080-U+009F), bidirectional controls, and every
// byte that is not part of well-formed UTF-8; and the backslash itself
// ("\x5c"), so that "\xNN" in a name shown always stands for one byte.
std::string EscapeName(std::string_view name);
void PrintUsage(std::FILE* out);

// The whole program: exit code 1 after a clean run, 2 after a run that
// reported an error, skipped the registry or stopped early, 255 after usage.
int DevScrubMain(std::span<const std::string> args, std::FILE* out, std::FILE* err,
                 const PauseFn& pause, const StepHook& atStep = {});

}  // namespace devscrub
