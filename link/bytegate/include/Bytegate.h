/* Bytegate: single bytes on the PC's I/O ports and a parallel-port echo test.
 *
 * The Windows build exports these with their stdcall decorations (_Detect@4,
 * _Portin@4, _Portout@8); an ELF symbol cannot carry them, so they are
 * exported as Detect, Portin and Portout. Ports are reached through the
 * kernel's ppdev driver (/dev/parportN), or the simulated port when
 * PARPORT_DEVICE=sim; an address that belongs to no parallel port reads 0xFF
 * and ignores writes.
 */
#ifndef BYTEGATE_H
#define BYTEGATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Echo test on a port's data register. port 1, 2, 3 select the standard bases
 * 0x378, 0x278, 0x3BC; any other value (0 included) is the base itself.
 * Returns the base when the port is there and bidirectional-capable enough to
 * read back what it drives, else 0xFFFF. Control and data registers are
 * restored afterwards. */
uint16_t Detect(uint16_t port);

/* One byte from an I/O address. */
uint8_t Portin(uint16_t port);

/* One byte to an I/O address. */
void Portout(uint16_t port, uint8_t value);

#ifdef __cplusplus
}
#endif
#endif
