// Whether umockdev can emulate devices in this process; if not, why.
// Emulation needs libumockdev-preload loaded before everything else
// (umockdev-wrapper puts it in LD_PRELOAD), which a sanitizer build cannot do.
#pragma once

#include <dlfcn.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kxtest {

// `device` names what is emulated ("USB device"), `libraries` what it runs in
// and `road` the road that runs in the normal build instead, for the reasons.
inline bool umockdevPreloaded(const std::string &device, const std::string &libraries,
                              const std::string &road, std::string *why) {
#if defined(__SANITIZE_ADDRESS__)
    static_cast<void>(libraries);
    static_cast<void>(road);
    if (why)
        *why = "AddressSanitizer build: ASan's runtime must be the first library loaded, so "
               "libumockdev-preload cannot be preloaded and no " + device + " can be emulated";
    return false;
#elif defined(__SANITIZE_THREAD__)
    if (why)
        *why = "ThreadSanitizer build: the emulated " + device + " runs in " + libraries +
               ", which are not instrumented, so TSan takes their own locking for races; the " + road +
               " road runs in the normal build";
    return false;
#else
    static_cast<void>(libraries);
    static_cast<void>(road);
    // Loaded by LD_PRELOAD or not at all: asking for it without loading it
    // tells which.
    if (void *preload = dlopen("libumockdev-preload.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(preload);
        return true;
    }
    if (why)
        *why = "the emulated " + device + " needs libumockdev-preload in LD_PRELOAD; run the test under "
               "umockdev-wrapper";
    return false;
#endif
}

// The process's one testbed. A testbed is never freed here (the emulated
// devices' handlers and libusb's context outlive every test), so its folder
// under /tmp would outlive the process: it goes at exit (or quick_exit, which
// a scenario run in a process of its own ends with), and only in the process
// that made it (a forked child leaves it to its parent).
inline UMockdevTestbed *processTestbed() {
    static UMockdevTestbed *testbed = [] {
        UMockdevTestbed *made = umockdev_testbed_new();
        static const std::string root = umockdev_testbed_get_root_dir(made);
        static const pid_t maker = ::getpid();
        static const auto remove = [] {
            if (::getpid() != maker) return;
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        };
        std::atexit(remove);
        std::at_quick_exit(remove);
        return made;
    }();
    return testbed;
}

} // namespace kxtest
