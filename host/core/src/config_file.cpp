#include "host/link_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "kx/file_refusal.h"
#include "kx/profile.h"

namespace host {

namespace {

// Why the file could not be read at all (a FIFO, a device, a folder, no such
// file, no rights), found without opening anything that could hold the
// caller; empty when it was there to be read, and so is wrong in itself.
std::string WhyUnread(const std::string& path) {
    std::string why = kx::ProfileReadError(path);
    struct stat st {};
    if (why.empty() && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) why = path + " does not exist.";
    return why;
}

}  // namespace

Message ErrorMessage(std::string text) {
    return Message{std::move(text), "Error", MessageIcon::Stop, MessageButtons::Ok};
}

ConfigFileResult LoadConfigFile(const std::string& path) {
    ConfigFileResult out;
    LinkConfigReadResult read = ReadLinkConfigFile(path);
    if (!read.accepted()) {
        out.status = "Load config file failed";
        if (const std::string why = WhyUnread(path); !why.empty()) {
            out.messages.push_back(ErrorMessage(kx::FileRefusalText(path, "read", {}, why)));
            return out;
        }
        char text[256];
        std::snprintf(text, sizeof text,
                      "Load config failed.\n(Ensure the config file is the correct version "
                      "(ConfigVersion=%d) and that it contains ALL the required fields.)",
                      static_cast<int>(kConfigVersion));
        out.messages.push_back(ErrorMessage(text));
        return out;
    }
    out.done = true;
    out.record = read.record;
    out.name = std::move(read.name);
    out.status = "Config loaded from " + path;
    return out;
}

ConfigFileResult SaveConfigFile(const std::string& path, const LinkConfig& record,
                                const std::string& name) {
    ConfigFileResult out;
    const LinkConfigWriteResult written = WriteLinkConfigFile(path, record, name);
    if (!written.ok) {
        // The cause on a line of its own: a read-only file, a missing
        // folder, a FIFO or a device each say so.
        out.messages.push_back(ErrorMessage("Save config failed.\n(Could not write " + written.failed_key +
                                            " to " + path + ".)" +
                                            (written.error.empty() ? "" : "\n" + written.error)));
        out.status = "Save config file failed";
        return out;
    }
    out.done = true;
    out.status = "Config saved to " + path;
    return out;
}

}  // namespace host
