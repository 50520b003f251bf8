/*
 * Passes the exported C calls on to the shared process bus and keeps no state.
 */
#include "Bytegate.h"

#include "kx/parport.h"

using namespace kx::parport;

extern "C" {

uint16_t Detect(uint16_t port) { return detect(processBus(), port); }

uint8_t Portin(uint16_t port) { return processBus().in(port); }

void Portout(uint16_t port, uint8_t value) { processBus().out(port, value); }

}
