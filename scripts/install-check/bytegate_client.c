/* A client of the installed Bytegate: finds the first parallel port and echoes a
 * byte through its data register. Built by scripts/check-install.sh against the
 * installed header and library alone. */
#include <Bytegate.h>
#include <stdio.h>

int main(void) {
    const uint16_t base = Detect(1);
    if (base != 0x378) {
        fprintf(stderr, "bytegate: Detect(1) = 0x%04X\n", (unsigned)base);
        return 1;
    }
    Portout(base, 0xA5);
    const uint8_t echo = Portin(base);
    if (echo != 0xA5) {
        fprintf(stderr, "bytegate: wrote 0xA5, read 0x%02X\n", (unsigned)echo);
        return 1;
    }
    printf("bytegate: port at 0x%04X, data register echoes 0x%02X\n", (unsigned)base, (unsigned)echo);
    return 0;
}
