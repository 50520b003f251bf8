// The shared library's symbol table: the interface's C names, nothing else.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(NvrMacDllLibrary, ExportsTheInterfaceNamesOnly) {
    void *lib = dlopen(NVRMACDLL_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name :
         {"config_read_from_ee", "config_set", "config_use_defaults", "dd_kxr8853_chip_sel", "dd_erase_ee_all",
          "dd_erase_ee_page", "dd_read_8853_reg", "dd_read_ee_byte", "dd_read_ee_word", "dd_reset_target",
          "dd_write_8853_reg", "dd_write_ee_byte", "dd_write_ee_word", "mac_close", "mac_get_sw_version",
          "mac_initialise", "mac_purge_packet", "mac_tx_packet", "phy_read_duty_cycle", "rpc_initialise",
          "rpc_shutdown", "sched_add_task", "sched_enter_main_loop", "sched_initialise", "sched_purge_task",
          "sched_set_user_event_handler", "rpc_initialise_vb", "sched_initialise_target", "mac_poll_dl",
          "rpc_last_call_reached_board", "rpc_set_message_hook"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // Internals stay inside.
    EXPECT_EQ(dlsym(lib, "_ZN6nvrmac16processSchedulerEv"), nullptr);
    EXPECT_EQ(dlsym(lib, "signalUserInterrupt"), nullptr);
    // Left loaded: unloading belongs to process exit, as in a program.
}

}  // namespace
