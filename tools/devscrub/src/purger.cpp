#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "devscrub/devscrub.h"
#include "fsutil.h"
#include "system_hive.h"

namespace devscrub {
namespace {

constexpr std::size_t kNoText = std::numeric_limits<std::size_t>::max();

std::string Folded(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), FoldAscii);
    return r;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::span<const PurgeTarget> BuiltInTargets() {
    static const std::vector<PurgeTarget> table = [] {
        std::vector<PurgeTarget> t;
        for (int i = 0; i < 10; ++i) {
            t.push_back({"USB\\VID_4E56&PID_B400", std::nullopt});
            t.push_back({"USB\\VID_4E56&PID_B401", std::nullopt});
        }
        t.push_back({"USB\\VID_4E56&PID_B400", std::string("NVR USB  ")});
        return t;
    }();
    return table;
}

void RealPause(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

Purger::Purger(std::span<const PurgeTarget> targets, ProgressSink& sink, PurgeOptions options)
    : targets_(targets), sink_(sink), options_(std::move(options)) {
    // Every file is read once for all targets: collect the distinct texts.
    const auto index = [this](const std::string& text) {
        const std::string f = Folded(text);
        const auto at = std::find(texts_.begin(), texts_.end(), f);
        if (at != texts_.end()) return static_cast<std::size_t>(at - texts_.begin());
        texts_.push_back(f);
        return texts_.size() - 1;
    };
    for (const PurgeTarget& t : targets_) {
        idText_.push_back(index(t.hardwareId));
        descText_.push_back(t.description ? index(*t.description) : kNoText);
    }
}

Purger::~Purger() = default;

void Purger::Report(int step, std::string_view text, int mode) {
    if (options_.dryRun && mode == kFinding) {
        const std::string marked = "[dry run] " + std::string(text);
        sink_.Report(step, kTotal, marked, mode);
    } else {
        sink_.Report(step, kTotal, text, mode);
    }
}

void Purger::NextStep() {
    if (step_ < kTotal - 1) ++step_;
}

void Purger::Pause() {
    if (options_.pause) options_.pause(std::chrono::milliseconds(1000));
}

void Purger::ReportError(const std::string& reason) {
    const std::string text = "Error encountered: " + reason + "\n";
    if (options_.boxes != nullptr) {
        std::fputs(text.c_str(), options_.boxes);
        std::fflush(options_.boxes);
    }
    troubled_ = true;
    Report(kTotal, text, kError);
}

void Purger::ReportLastError() {
    const int e = errno;
    if (e == 0) return;
    ReportError(std::strerror(e));
    errno = e;
}

bool Purger::RunPurge() {
    const std::filesystem::path& windir = options_.windowsFolder;
    int err = 0;
    const std::optional<std::string> inf = FindNameIgnoringCase(windir, "inf", err);
    std::optional<std::string> other;
    if (err == 0 && inf) other = FindNameIgnoringCase(windir / *inf, "other", err);
    if (err != 0) {
        errno = err;
        ReportLastError();
        return false;
    }
    // A missing folder is no error: there is nothing to purge in it.
    if (inf && !ScanInfFolder(windir / *inf)) return false;
    if (other && !ScanInfFolder(windir / *inf / *other)) return false;
    Report(step_, "purging registry", kPassing);
    PurgeRegistry();
    Report(kTotal, options_.dryRun ? "Finished purging (dry run: nothing changed)." : "Finished purging.", kFinal);
    return !troubled_;
}

bool Purger::ScanInfFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir) {
            if (errno == ENOENT) return true;
            troubled_ = true;
            ReportLastError();
            return false;
        }
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(dir.get());
            if (e == nullptr) break;
            if (EndsWithIgnoringCase(e->d_name, ".inf")) names.emplace_back(e->d_name);
        }
        if (errno != 0) {
            troubled_ = true;
            ReportLastError();
            return false;
        }
    }
    // The listing is taken whole first, so renamed files are never met again;
    // NTFS would list in folded name order, and so does the scan.
    if (names.empty()) {
        errno = ENOENT;
        troubled_ = true;
        ReportLastError();
        return false;
    }
    std::sort(names.begin(), names.end(), NameBefore);
    for (const std::string& name : names) {
        const std::filesystem::path path = folder / name;
        const std::string shown = EscapeName(name);
        NextStep();
        Report(step_, "Scanning file " + shown, kPassing);
        const std::vector<bool> found = FileContainsText(path, texts_);
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            if (!found[idText_[t]] || (descText_[t] != kNoText && !found[descText_[t]])) continue;
            Report(step_, "Purging file " + shown, kFinding);
            if (!options_.dryRun) {
                RenameAside(path);
                const std::string pnf = name.substr(0, name.size() - 4) + ".pnf";
                int err = 0;
                if (const auto companion = FindNameIgnoringCase(folder, pnf, err)) {
                    RenameAside(folder / *companion);
                } else if (err != 0) {
                    errno = err;
                    ReportLastError();
                }
            }
            Pause();
            break;
        }
    }
    return true;
}

std::vector<bool> Purger::FileContainsText(const std::filesystem::path& path,
                                           std::span<const std::string> texts) {
    std::vector<bool> found(texts.size(), false);
    // Only regular files: a FIFO named *.inf would block a plain open or read,
    // and a link is not followed out of the Windows folder.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return found;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::vector<std::string> wanted;
    std::size_t longest = 0;
    for (const std::string& t : texts) {
        wanted.push_back(Folded(t));
        longest = std::max(longest, t.size());
    }
    std::size_t missing = texts.size();
    // The end of a piece, where a text may begin that the next piece completes,
    // stays in front.
    const std::size_t overlap = longest > 0 ? longest - 1 : 0;
    buffer_.resize(kReadChunk + overlap);
    std::vector<bool> seen(texts.size(), false);
    std::size_t kept = 0;
    while (missing > 0) {
        const ssize_t r = ::read(fd.get(), buffer_.data() + kept, kReadChunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            return found;  // a failed read counts as no match
        }
        if (r == 0) break;
        char* const fresh = buffer_.data() + kept;
        std::transform(fresh, fresh + r, fresh, FoldAscii);
        const std::size_t filled = kept + static_cast<std::size_t>(r);
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (seen[i] || wanted[i].size() > filled) continue;
            if (::memmem(buffer_.data(), filled, wanted[i].data(), wanted[i].size()) != nullptr) {
                seen[i] = true;
                --missing;
            }
        }
        kept = std::min(filled, overlap);
        std::memmove(buffer_.data(), buffer_.data() + filled - kept, kept);
    }
    return seen;
}

bool Purger::FileContainsText(const std::filesystem::path& path, const std::string& text) {
    const std::string one[] = {text};
    return FileContainsText(path, one)[0];
}

std::optional<std::filesystem::path> Purger::RenameAside(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) ReportLastError();
        return std::nullopt;
    }
    for (unsigned n = 1; n <= kLastAsideNumber; ++n) {
        std::filesystem::path to = path;
        to += "." + AsideSuffix(n);
        const int e = RenameNoReplace(path, to);
        if (e == 0) return to;
        if (e != EEXIST) {
            // Read-only mount, missing rights, name too long: trying further
            // numbers cannot help.
            errno = e;
            ReportLastError();
            return std::nullopt;
        }
    }
    errno = EEXIST;
    ReportLastError();
    return std::nullopt;
}

void Purger::PurgeRegistry() {
    const std::filesystem::path& windir = options_.windowsFolder;
    std::filesystem::path file = windir;
    int err = 0;
    bool present = true;
    for (const char* part : {"System32", "config", "SYSTEM"}) {
        const auto name = FindNameIgnoringCase(file, part, err);
        if (!name) {
            present = false;
            break;
        }
        file /= *name;
    }
    if (err != 0) {
        errno = err;
        ReportLastError();
        return;
    }
    if (!present) {
        // No NT registry here (Windows 9x keeps SYSTEM.DAT, or this is no
        // Windows folder): one warning per target, as the boxes came.
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            if (options_.boxes != nullptr)
                std::fputs("Unable to purge registry: unrecognosed operating system.\n", options_.boxes);
        }
        if (options_.boxes != nullptr) std::fflush(options_.boxes);
        troubled_ = true;
        return;
    }
    SystemHive hive;
    std::string why;
    if (!hive.Open(file, !options_.dryRun, why)) {
        ReportError(why);
        return;
    }
    for (const PurgeTarget& target : targets_) {
        // A target's driver description would be checked against the
        // device's compatible drivers, which only a running Windows can list;
        // without that list the description does not hold the removal back.
        const std::string id = Folded(target.hardwareId);
        for (DeviceInstance& instance : hive.instances()) {
            if (instance.removed || instance.failed ||
                std::find(instance.hardwareIds.begin(), instance.hardwareIds.end(), id) == instance.hardwareIds.end())
                continue;
            Report(step_, "Found instance in registry", kFinding);
            Pause();
            if (options_.dryRun) {
                instance.removed = true;  // later targets would find it gone
            } else if (const int e = hive.Delete(instance)) {
                instance.failed = true;
                errno = e;
                ReportLastError();
            }
        }
    }
    if (hive.spoiled()) {
        ReportError("SYSTEM hive left unchanged after a failed deletion");
    } else if (hive.changed()) {
        if (const int e = hive.Commit()) {
            errno = e;
            ReportLastError();
        }
    }
}

}  // namespace devscrub
