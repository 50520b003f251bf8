// The SYSTEM hive of an installation that is not running, edited through
// libhivex: its device instances in the current control set, their deletion,
// and one careful write back.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <hivex.h>
#include <sys/stat.h>

#include "fsutil.h"

namespace devscrub {

struct DeviceInstance {
    hive_node_h node = 0;
    // HardwareID strings up to the first empty one, ASCII case folded; a
    // string with other characters holds '\x01' there so it matches no id.
    std::vector<std::string> hardwareIds;
    bool removed = false;
    bool failed = false;  // its deletion failed: trying again cannot help
};

// Every text a SystemHive gives back is ready to print: the key names in it
// are escaped (EscapeName), the backslashes between them are the key path's.
class SystemHive {
public:
    SystemHive() = default;
    ~SystemHive();
    SystemHive(const SystemHive&) = delete;
    SystemHive& operator=(const SystemHive&) = delete;

    // Opens the hive `name` in `folder` and reads the instances under the
    // control set that Select\Current names. On refusal `why` says why and
    // nothing was changed.
    bool Open(Folder folder, const std::string& name, bool writable, std::string& why);

    std::vector<DeviceInstance>& instances() { return instances_; }
    // Deletes the instance key with everything below it (in memory): empty,
    // or why not (the hive is damaged, and where).
    std::string Delete(DeviceInstance& instance);
    bool changed() const { return changed_; }
    // A deletion failed part way: what is in memory may no longer be a
    // consistent hive, so it must not be written.
    bool spoiled() const { return spoiled_; }
    // Copies the hive as it was to a temporary file, syncs it and renames it
    // to "<name>.%04x" (never over a name in use); writes the edited hive to
    // a temporary file beside it, syncs it and, if the hive is still the
    // file that was read, renames it over the hive; then syncs the folder.
    // Empty, or why not: a failure removes only the temporaries; a backup
    // once made stays, and the text names it. `beforeRename` runs just
    // before that last check.
    std::string Commit(const std::function<void()>& beforeRename = {});
    const std::string& backup() const { return backup_; }

private:
    bool ReadInstances(hive_node_h enumKey, std::string& why);
    // A child key or a value by name (hivex_node_get_child or
    // hivex_node_get_value). hivex answers 0 both for "not there" and for a
    // damaged hive; only errno, cleared before the call, tells them apart.
    using Getter = std::size_t (*)(hive_h*, hive_node_h, const char*);
    bool Lookup(Getter get, hive_node_h node, const char* name, std::size_t& out, std::string& why);
    int CopyToBackup();
    int WriteTemporary(std::string& tmp);
    // "<name>.devscrub-%08x", created exclusively: the descriptor, or -1 with errno.
    int OpenTemporary(std::string& tmp);
    // Removes the temporaries that killed runs left beside the hive.
    void RemoveLeftovers();
    // Empty while the hive is still the file that was read, else why not.
    std::string ChangedSinceRead() const;
    // The key's path below the root, for messages.
    std::string KeyPath(hive_node_h node);
    std::string Damaged(int e, hive_node_h node, const char* where);

    Folder folder_;  // the config folder, reached without links
    std::string name_, backup_;
    int fd_ = -1;  // the hive file as checked, the source of the backup
    struct stat read_ {};  // that file as it was when read
    unsigned mode_ = 0600;
    hive_h* hive_ = nullptr;
    std::vector<DeviceInstance> instances_;
    bool changed_ = false;
    bool spoiled_ = false;
};

// Why the file of `size` bytes open as `fd` cannot be edited as a hive,
// judged from its base block alone (before anything reads the whole file):
// no "regf" signature, a wrong header checksum, a data size that is not a
// whole number of 4 KiB pages inside the file, or unequal sequence numbers
// (Windows did not finish writing it). Empty when the header is sound.
std::string HiveHeaderRefusal(int fd, long long size);

}  // namespace devscrub
