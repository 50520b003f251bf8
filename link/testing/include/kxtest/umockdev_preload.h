// Whether umockdev can emulate devices in this process; if not, why.
// Emulation needs libumockdev-preload loaded before everything else
// (umockdev-wrapper puts it in LD_PRELOAD), which a sanitizer build cannot do.
#pragma once

#include <dlfcn.h>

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

} // namespace kxtest
