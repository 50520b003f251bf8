/* A client of the installed NvrMacDll: opens the link, reads the firmware version,
 * writes an EEPROM word and reads it back. Built by scripts/check-install.sh
 * against the installed headers and libraries alone. */
#include <NvrMacDll.h>
#include <stdio.h>

static int show(void *user, const char *text, const char *caption, unsigned style) {
    (void)user;
    (void)style;
    fprintf(stderr, "%s: %s\n", caption, text);
    return KX_IDOK;
}

int main(void) {
    rpc_set_message_hook(show, NULL);
    if (rpc_initialise_vb() != 1) {
        fprintf(stderr, "rpc_initialise_vb failed\n");
        return 1;
    }
    const uint32_t version = mac_get_sw_version();
    const int versionRead = rpc_last_call_reached_board();
    dd_erase_ee_page(0x40);
    dd_write_ee_word(0x40, 0x1234ABCDu);
    const uint32_t word = dd_read_ee_word(0x40);
    const int wordRead = rpc_last_call_reached_board();
    rpc_shutdown();
    if (!versionRead || !wordRead || word != 0x1234ABCDu) {
        fprintf(stderr, "nvrmacdll: version %08X (%d), EEPROM word %08X (%d)\n", (unsigned)version,
                versionRead, (unsigned)word, wordRead);
        return 1;
    }
    printf("nvrmacdll: firmware version %08X, EEPROM word read back %08X\n", (unsigned)version,
           (unsigned)word);
    return 0;
}
