// The SYSTEM hive of an installation that is not running, edited through
// libhivex: its device instances in the current control set, their deletion,
// and one careful write back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <hivex.h>

namespace devscrub {

struct DeviceInstance {
    hive_node_h node = 0;
    // HardwareID strings up to the first empty one, ASCII case folded; a
    // string with other characters holds '\x01' there so it matches no id.
    std::vector<std::string> hardwareIds;
    bool removed = false;
    bool failed = false;  // its deletion failed: trying again cannot help
};

class SystemHive {
public:
    SystemHive() = default;
    ~SystemHive();
    SystemHive(const SystemHive&) = delete;
    SystemHive& operator=(const SystemHive&) = delete;

    // Opens the hive and reads the instances under the control set that
    // Select\Current names. On refusal `why` says why and nothing was changed.
    bool Open(const std::filesystem::path& file, bool writable, std::string& why);

    std::vector<DeviceInstance>& instances() { return instances_; }
    // Deletes the instance key with everything below it (in memory): 0 or errno.
    int Delete(DeviceInstance& instance);
    bool changed() const { return changed_; }
    // A deletion failed part way: what is in memory may no longer be a
    // consistent hive, so it must not be written.
    bool spoiled() const { return spoiled_; }
    // Copies the hive as it was to "<file>.%04x" (created exclusively,
    // synced), writes the edited hive to a temporary file beside it, syncs it
    // and renames it over the hive, then syncs the folder: 0 or errno.
    int Commit();
    const std::filesystem::path& backup() const { return backup_; }

private:
    bool ReadInstances(hive_node_h enumKey, std::string& why);
    int CopyToBackup();

    std::filesystem::path file_, backup_;
    int fd_ = -1;  // the hive file as checked, the source of the backup
    unsigned mode_ = 0600;
    hive_h* hive_ = nullptr;
    std::vector<DeviceInstance> instances_;
    bool changed_ = false;
    bool spoiled_ = false;
};

// True when the hive's two header sequence numbers are equal (or the file is
// too short to tell: hivex then refuses it).
bool HiveHeaderClean(int fd);

}  // namespace devscrub
