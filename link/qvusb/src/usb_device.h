// The device access layer: opens a board through a backend, reads and parses its
// descriptors, and offers the endpoints of its current interface setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvusb/backend.h"

namespace qvusb {

// wMaxPacketSize -> bytes per service interval: the size field times the
// number of transactions per microframe.
constexpr std::uint32_t maxPacketSize(std::uint16_t wMaxPacketSize) {
    return (wMaxPacketSize & 0x7FFu) * (1u + ((wMaxPacketSize >> 11) & 3u));
}

enum class EndpointKind : std::uint8_t { control = 0, isochronous = 1, bulk = 2, interrupt = 3 };

struct Endpoint {
    std::uint8_t length = 7, type = 5, address = 0, attributes = 0;
    std::uint16_t wMaxPacketSize = 0;
    std::uint8_t interval = 0;
    std::chrono::milliseconds timeout{10000};

    EndpointKind kind() const { return static_cast<EndpointKind>(attributes & 3u); }
    bool in() const { return (address & 0x80u) != 0; }
    std::uint32_t maxPacket() const { return maxPacketSize(wMaxPacketSize); }
};

struct Interface {
    std::uint8_t length = 0, type = 0, number = 0, alternate = 0, endpointCount = 0, cls = 0,
                 subclass = 0, protocol = 0, stringIndex = 0;
    // Slots 1..15 of the interface; an empty slot is an endpoint descriptor of no known kind.
    std::vector<std::unique_ptr<Endpoint>> slots;
    std::uint8_t alternates = 0;     // interface objects of the configuration with this number
    std::size_t totalLength = 0;     // bytes of the descriptors walked for this interface
};

struct Configuration {
    std::uint8_t length = 0, type = 0;
    std::uint16_t totalLength = 0;
    std::uint8_t interfaceCount = 0, value = 0, stringIndex = 0, attributes = 0, maxPower = 0;
    std::vector<Interface> interfaces;   // at most 8
};

// Parses a whole configuration descriptor; never reads past len or wTotalLength.
Configuration parseConfiguration(const std::uint8_t *d, std::size_t len);
// Parses one interface and the endpoint descriptors after it.
Interface parseInterface(const std::uint8_t *d, std::size_t len);
// The string language from a language-list descriptor: 0x0409 when listed, else the first.
std::uint16_t chooseLanguage(const std::uint8_t *d, std::size_t len);
// The UTF-16 code units of a string descriptor (bytes 2 .. bLength-1, at most 253 bytes).
std::u16string parseString(const std::uint8_t *d, std::size_t len);

class UsbDevice {
public:
    // Opens board number index of the backend; null when there is no such board or
    // it cannot be opened. A board without a usable configuration opens with an
    // empty endpoint list.
    static std::unique_ptr<UsbDevice> open(UsbBackend &backend, int index);

    UsbBackendDevice &io() { return *io_; }

    std::uint16_t usbVersion = 0, vendor = 0, product = 0, release = 0;
    std::uint8_t deviceClass = 0, deviceSubclass = 0, deviceProtocol = 0, maxPacket0 = 0,
                 configurationCount = 0;
    std::uint16_t language = 0;
    std::u16string manufacturer, productName, serialNumber;
    std::vector<Configuration> configurations;   // at most 2
    Endpoint control;
    // The current interface setting: slot 0 the control endpoint, then its slots.
    std::vector<Endpoint *> endpoints;
    const Interface *current = nullptr;

    // Re-reads the current alternate setting and makes the matching interface
    // object of configuration 0 current. False when there is none.
    bool selectConfiguration0();

private:
    explicit UsbDevice(std::unique_ptr<UsbBackendDevice> io) : io_(std::move(io)) {}
    std::u16string readString(std::uint8_t index);
    std::unique_ptr<UsbBackendDevice> io_;
};

} // namespace qvusb
