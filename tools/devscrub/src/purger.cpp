#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "devscrub/devscrub.h"
#include "fsutil.h"
#include "system_hive.h"

namespace devscrub {
namespace {

constexpr std::size_t kNoText = std::numeric_limits<std::size_t>::max();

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

void Purger::Step(std::string_view name) {
    if (options_.atStep) options_.atStep(name);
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
    Folder windows;
    if (const int e = Folder::OpenTop(options_.windowsFolder, windows)) {
        ReportError("Windows folder " + EscapeName(options_.windowsFolder.string()) + " cannot be opened: " +
                    std::strerror(e));
        return false;
    }
    if (!Lock(windows)) return false;
    Step("locked");
    // A missing folder is no error: there is nothing to purge in it.
    Folder inf;
    Reach reach = Enter(windows, "inf", inf);
    if (reach == Reach::kFound) {
        if (!ScanFolder(inf)) return false;
        Folder other;
        reach = Enter(inf, "other", other);
        if (reach == Reach::kFound && !ScanFolder(other)) return false;
    }
    if (reach == Reach::kFailed) return false;
    Report(step_, "purging registry", kPassing);
    PurgeRegistry(windows);
    Report(kTotal, options_.dryRun ? "Finished purging (dry run: nothing changed)." : "Finished purging.", kFinal);
    return !troubled_;
}

bool Purger::Lock(const Folder& windows) {
    // Held until the run ends (the folder's descriptor is closed): from before
    // the first file is listed until the new hive has replaced the old one.
    // A dry run only reads, so dry runs share it.
    const int how = options_.dryRun ? LOCK_SH : LOCK_EX;
    if (::flock(windows.fd(), how | LOCK_NB) == 0) return true;
    int e = errno;
    if (e == EWOULDBLOCK) {
        Report(step_, "Waiting for another DevScrub run on this Windows folder to finish", kPassing);
        while ((e = ::flock(windows.fd(), how) == 0 ? 0 : errno) == EINTR) {
        }
        if (e == 0) return true;
    }
    ReportError("Windows folder cannot be locked against another DevScrub run: " + std::string(std::strerror(e)));
    return false;
}

Purger::Reach Purger::Enter(const Folder& parent, std::string_view name, Folder& out) {
    int err = 0;
    const std::optional<std::string> found = parent.Find(name, err);
    if (!found && err == 0) return Reach::kMissing;
    if (found) err = parent.OpenChild(*found, out);
    if (err == 0) return Reach::kFound;
    const std::string shown = EscapeName(parent.Shown(found ? *found : std::string(name)));
    ReportError(err == ELOOP ? LinkRefusal(shown) : shown + " cannot be opened: " + std::strerror(err));
    return Reach::kFailed;
}

bool Purger::ScanInfFolder(const std::filesystem::path& folder) {
    Folder f;
    if (const int e = Folder::OpenTop(folder, f)) {
        if (e == ENOENT) return true;
        errno = e;
        ReportLastError();
        return false;
    }
    return ScanFolder(f);
}

bool Purger::ScanFolder(const Folder& folder) {
    std::vector<std::string> all;
    if (const int e = folder.List(all)) {
        ReportError(EscapeName(folder.Shown()) + " cannot be listed: " + std::strerror(e));
        return false;
    }
    std::vector<std::string> names = all;
    std::erase_if(names, [](const std::string& n) { return !EndsWithIgnoringCase(n, ".inf"); });
    // The listing is taken whole first, so renamed files are never met again;
    // NTFS would list in folded name order, and so does the scan. A folder
    // without .inf files has nothing to purge: after a run has renamed them
    // all, the next one must still reach the registry.
    std::sort(names.begin(), names.end(), NameBefore);
    for (const std::string& name : names) {
        const std::string shown = EscapeName(name);
        NextStep();
        Report(step_, "Scanning file " + shown, kPassing);
        std::string why;
        const auto found = SearchFile(folder.fd(), name, EscapeName(folder.Shown(name)), texts_, why);
        if (!found) {
            // It may name the board: the run cannot call itself clean.
            ReportError(why);
            continue;
        }
        if (!Matches(*found)) continue;
        Report(step_, "Purging file " + shown, kFinding);
        if (!options_.dryRun) {
            RenameAsideIn(folder, name);
            const std::string pnf = name.substr(0, name.size() - 4) + ".pnf";
            int err = 0;
            if (const auto companion = folder.Find(pnf, err)) {
                RenameAsideIn(folder, *companion);
            } else if (err != 0) {
                ReportError(EscapeName(folder.Shown(pnf)) + " cannot be looked up: " + std::strerror(err));
            }
        }
        Pause();
    }
    FinishCompanions(folder, all);
    return true;
}

bool Purger::Matches(const std::vector<bool>& found) const {
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        if (found[idText_[t]] && (descText_[t] == kNoText || found[descText_[t]])) return true;
    }
    return false;
}

void Purger::FinishCompanions(const Folder& folder, const std::vector<std::string>& names) {
    // A run stopped between renaming a file and its companion leaves the
    // companion without its .inf, beside the renamed one ("oem5.inf.0001"):
    // the purge of that file is finished here.
    std::set<std::string> folded;
    for (const std::string& n : names) folded.insert(Folded(n));
    for (const std::string& pnf : names) {
        if (!EndsWithIgnoringCase(pnf, ".pnf")) continue;
        const std::string stem = Folded(pnf.substr(0, pnf.size() - 4));
        if (folded.contains(stem + ".inf")) continue;
        bool named = false;
        for (const std::string& aside : names) {
            const std::string f = Folded(aside);
            if (f.size() != stem.size() + 9 || !f.starts_with(stem + ".inf.") ||
                !std::all_of(f.end() - 4, f.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                continue;
            std::string why;
            const auto found = SearchFile(folder.fd(), aside, EscapeName(folder.Shown(aside)), texts_, why);
            if (found && Matches(*found)) {
                named = true;
                break;
            }
        }
        if (!named) continue;
        Report(step_, "Purging file " + EscapeName(pnf), kFinding);
        if (!options_.dryRun) RenameAsideIn(folder, pnf);
        Pause();
    }
}

std::optional<std::vector<bool>> Purger::FileContainsText(const std::filesystem::path& path,
                                                          std::span<const std::string> texts, std::string* why) {
    std::string reason;
    auto found = SearchFile(AT_FDCWD, path.string(), EscapeName(path.string()), texts, reason);
    if (why != nullptr) *why = reason;
    return found;
}

std::optional<bool> Purger::FileContainsText(const std::filesystem::path& path, const std::string& text) {
    const std::string one[] = {text};
    const auto found = FileContainsText(path, one);
    if (!found) return std::nullopt;
    return (*found)[0];
}

std::optional<std::vector<bool>> Purger::SearchFile(int dirfd, const std::string& name, const std::string& shown,
                                                    std::span<const std::string> texts, std::string& why) {
    // Never through a link (it could lead out of the Windows folder), and
    // without blocking: a FIFO named *.inf would hang a plain open.
    const FileDescriptor fd(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        why = errno == ELOOP ? LinkRefusal(shown) : shown + " cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    // A FIFO or device could block or never end; a folder is turned away by
    // the read itself (EISDIR).
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        why = shown + " is not a regular file";
        return std::nullopt;
    }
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
    // At least one read even when there is nothing to look for, so that a
    // file that cannot be read is never taken for one that was.
    for (;;) {
        const ssize_t r = ::read(fd.get(), buffer_.data() + kept, kReadChunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            why = shown + " cannot be read: " + std::strerror(errno);
            return std::nullopt;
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
        if (missing == 0) break;
        kept = std::min(filled, overlap);
        std::memmove(buffer_.data(), buffer_.data() + filled - kept, kept);
    }
    return seen;
}

std::optional<std::filesystem::path> Purger::RenameAside(const std::filesystem::path& path) {
    Folder folder;
    if (const int e = Folder::OpenTop(path.parent_path(), folder)) {
        if (e != ENOENT) ReportError(EscapeName(path.parent_path().string()) + " cannot be opened: " + std::strerror(e));
        return std::nullopt;
    }
    const auto renamed = RenameAsideIn(folder, path.filename().string());
    if (!renamed) return std::nullopt;
    return path.parent_path() / *renamed;
}

std::optional<std::string> Purger::RenameAsideIn(const Folder& folder, const std::string& name) {
    struct stat st {};
    const auto fail = [&](int e) {
        ReportError(EscapeName(folder.Shown(name)) + " cannot be renamed aside: " + std::strerror(e));
        return std::nullopt;
    };
    if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return fail(errno);
        return std::nullopt;
    }
    std::string taken;
    // Read-only mount, missing rights, name too long: trying further numbers
    // cannot help, so any answer but EEXIST ends the search.
    const int e = TakeAsideName(
        folder, name, [&](const std::string& candidate) { return RenameNoReplace(folder, name, candidate); },
        taken);
    if (e != 0) return fail(e);
    return taken;
}

void Purger::PurgeRegistry(const Folder& windows) {
    Folder system32, config;
    Reach reach = Enter(windows, "System32", system32);
    if (reach == Reach::kFound) reach = Enter(system32, "config", config);
    if (reach == Reach::kFailed) return;
    std::optional<std::string> file;
    if (reach == Reach::kFound) {
        int err = 0;
        file = config.Find("SYSTEM", err);
        if (err != 0) {
            ReportError(EscapeName(config.Shown()) + " cannot be listed: " + std::strerror(err));
            return;
        }
    }
    if (!file) {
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
    if (!hive.Open(std::move(config), *file, !options_.dryRun, why)) {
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
            } else if (const std::string damage = hive.Delete(instance); !damage.empty()) {
                instance.failed = true;
                ReportError(damage);
            }
        }
    }
    Step("hive read");
    if (hive.spoiled()) {
        ReportError("SYSTEM hive left unchanged after a failed deletion");
    } else if (hive.changed()) {
        if (const std::string failed = hive.Commit([this] { Step("hive written"); }); !failed.empty())
            ReportError(failed);
    }
}

}  // namespace devscrub
