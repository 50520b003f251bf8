// QvUsbComms as the remote calls' transport.
#ifndef NVRMAC_TRANSPORT_H
#define NVRMAC_TRANSPORT_H

#include "remote_call.h"

namespace nvrmac {

const Transport &qvUsbTransport();

}  // namespace nvrmac

#endif
