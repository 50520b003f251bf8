// INI profile files, byte-faithful to the way the programs' settings, link
// configuration and register save files are written and read. Qt-free.
// Files are 8-bit text: names and values are passed through as bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Writes key=value in section. Creates the file, appends a missing section
// at the end and a missing key at the end of its section, replaces an existing
// value in place, keeps every other byte. Names match without regard to case.
// The rewrite is atomic (temporary file renamed over the original, mode kept;
// a new file first appears whole, so a writer killed at any moment leaves no
// file, the old one or the new one) and holds an advisory lock (flock) on the
// file's folder from the read to the rename, so that concurrent writers in
// this and other processes take turns, in the order they came (see
// ProfileLockTiming). A folder that takes no new file refuses the write (the
// file is never rewritten in place). Temporaries that killed rewrites of the
// file left beside it are removed. Returns false when the file cannot be
// written (missing folder, read-only file, not a regular file, larger than
// kMaxProfileBytes, the folder kept by one holder for longer than
// ProfileLockTiming::patience) or when a name or the value would break the
// line structure (empty name, CR, LF or NUL anywhere, '=' in the key, ']' in
// the section); nothing is changed then. New lines end in CR LF.
bool WriteProfileString(const std::string& path, std::string_view section,
                        std::string_view key, std::string_view value);

// One write of a batch.
struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

struct ProfileWritesResult {
    bool ok = true;
    // When not ok: the index of the write that was refused (a name or value
    // WriteProfileString refuses, or the file grown too large to rewrite before
    // it), or 0 when the file cannot be read or written at all.
    std::size_t failed = 0;
};

// How a write waits for its turn at the folder. Writers of one folder go in
// the order they came: one that had taken its place in line before another
// arrived goes before it, whatever the scheduler does once the folder is
// free. (Writers that arrive at the same moment, and programs that lock the
// folder without taking a place in line, go in no set order.) A write waits
// for as long as the writers ahead of it keep taking their turns, however
// many they are; it is refused once the folder stays in one holder's hands
// for longer than `patience` of its wait: a writer (writing, or stopped), or
// a program that locked the folder without a place in line. Writers ahead
// that give up take no turn: behind such a program each write waits
// `patience` from when it came, however many were ahead of it.
struct ProfileLockTiming {
    // Far longer than any rewrite takes, even of the largest file on a busy disk.
    std::chrono::steady_clock::duration patience = std::chrono::seconds(20);
    // The clock the wait is measured by. A write reads it only once it finds it
    // has to wait, and then at every look at the writers ahead of it.
    std::chrono::steady_clock::time_point (*now)() = &std::chrono::steady_clock::now;
};

// Sets how every later write of this process waits; returns the timing it replaces.
ProfileLockTiming SetProfileLockTiming(const ProfileLockTiming& timing);

// Why the last WriteProfileString or WriteProfileStrings on this thread was
// refused, naming the file or the folder; empty after one that succeeded.
std::string ProfileWriteError();

// Why the file cannot be read, in the words a refused rewrite uses for it
// ("<file> is not a regular file.", "<file> cannot be read."); empty when it
// can be read or there is no file of that name. Never opens a FIFO, so a FIFO
// without a writer does not hold the caller.
std::string ProfileReadError(const std::string& path);

// Several writes to one file as one rewrite: the file ends exactly as the
// same WriteProfileString calls in the same order would leave it, but it is
// read once and replaced once, atomically, and only when every write is
// accepted; otherwise it is left as it was. No writes: the file is not touched.
ProfileWritesResult WriteProfileStrings(const std::string& path,
                                        const std::vector<ProfileEntry>& writes);

// Creates the file, or replaces a file of that name, with exactly `text`, the
// way the profile writes replace a file: atomically, under the same lock,
// through a symbolic link to the file it names, keeping an existing file's mode. False (and nothing
// changed) when it cannot be written: missing folder, read-only file, not a
// regular file.
bool ReplaceFileText(const std::string& path, std::string_view text);

// The value of key in section, blanks trimmed and one pair of matching
// surrounding quotes stripped, at most size-1 characters; def when absent.
// size 0 returns "".
std::string GetProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view def,
                             std::size_t size = 65536);

// Optional sign and leading decimal digits, wrapping modulo 2^32; def when
// the key is absent or its value empty, 0 when it does not start with a number.
std::int32_t GetProfileInt(const std::string& path, std::string_view section,
                           std::string_view key, std::int32_t def);

// Whether key exists in section.
bool HasProfileKey(const std::string& path, std::string_view section, std::string_view key);

// Files larger than this are read only up to the last line end within it.
inline constexpr std::size_t kMaxProfileBytes = 1u << 20;

}  // namespace kx
