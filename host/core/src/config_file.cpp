#include "host/link_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kx/profile.h"

namespace host {

Message ErrorMessage(std::string text) {
    return Message{std::move(text), "Error", MessageIcon::Stop, MessageButtons::Ok};
}

ConfigFileResult LoadConfigFile(const std::string& path) {
    ConfigFileResult out;
    LinkConfigReadResult read = ReadLinkConfigFile(path);
    if (!read.accepted()) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Load config failed.\n(Ensure the config file is the correct version "
                      "(ConfigVersion=%d) and that it contains ALL the required fields.)",
                      static_cast<int>(kConfigVersion));
        out.messages.push_back(ErrorMessage(text));
        out.status = "Load config file failed";
        return out;
    }
    out.done = true;
    out.record = read.record;
    out.name = std::move(read.name);
    out.status = "Config loaded from " + path;
    return out;
}

std::string SaveFailureCause(const std::string& path, const std::string& name) {
    if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return "the name holds a line break";
    const auto text = [](int error) { return std::string(std::strerror(error)); };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return text(EISDIR);
        if (S_ISFIFO(st.st_mode)) return "not a regular file (a FIFO)";
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "not a regular file (a device)";
        if (!S_ISREG(st.st_mode)) return "not a regular file";
        // A file without any write permission is read-only even for root.
        if ((st.st_mode & 0222) == 0) return "the file is read-only: " + text(EACCES);
        if (::access(path.c_str(), W_OK) != 0) return text(errno);
        if (static_cast<std::size_t>(st.st_size) > kx::kMaxProfileBytes) return "the file is too large to rewrite";
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return text(errno);
    }
    // The file is rewritten through a new file beside it: its folder must take one.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &st) != 0) return "folder " + folder + ": " + text(errno);
    if (!S_ISDIR(st.st_mode)) return "folder " + folder + ": " + text(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "folder " + folder + ": " + text(errno);
    return {};
}

ConfigFileResult SaveConfigFile(const std::string& path, const LinkConfig& record,
                                const std::string& name) {
    ConfigFileResult out;
    const LinkConfigWriteResult written = WriteLinkConfigFile(path, record, name);
    if (!written.ok) {
        // The cause, found after the fact: the profile layer reports only
        // which key it could not write.
        const std::string cause = SaveFailureCause(path, name);
        out.messages.push_back(ErrorMessage("Save config failed.\n(Could not write " + written.failed_key +
                                            " to " + path + (cause.empty() ? "" : ": " + cause) + ".)"));
        out.status = "Save config file failed";
        return out;
    }
    out.done = true;
    out.status = "Config saved to " + path;
    return out;
}

}  // namespace host
