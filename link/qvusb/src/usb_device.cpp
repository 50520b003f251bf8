/*
 * Turns the raw descriptor bytes of a board into configurations, interfaces and endpoint slots.
 * UsbDevice::open reads the device descriptor, the language list, the strings and then the
 * configurations; the strings need the language and the indexes read before them, and the
 * configuration loop needs the count. parseConfiguration hands each interface to parseInterface
 * and uses the length walked there to find the next one. selectConfiguration0 then fills endpoints
 * with raw pointers to control and to the slots, so these pointers live only as long as the device
 * and its configurations.
 */
#include "usb_device.h"

#include <algorithm>

namespace qvusb {

namespace {

// Reads low byte first, so p needs no alignment: the bytes 0x09 0x04 give 0x0409. The caller must
// know that two bytes are there.
std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::size_t kMaxSlots = 15;
constexpr int kMaxForeignDescriptors = 11;
constexpr std::size_t kMaxInterfaces = 8;
constexpr int kMaxConfigurations = 2;

} // namespace

Interface parseInterface(const std::uint8_t *d, std::size_t len) {
    Interface itf;
    if (len < 9) return itf;
    itf.length = d[0];
    itf.type = d[1];
    itf.number = d[2];
    itf.alternate = d[3];
    itf.endpointCount = d[4];
    itf.cls = d[5];
    itf.subclass = d[6];
    itf.protocol = d[7];
    itf.stringIndex = d[8];
    // The walk starts after the interface descriptor's own length (at least 9).
    std::size_t pos = std::max<std::size_t>(itf.length, 9);
    // A descriptor that claims more bytes than are left must not push totalLength past the data.
    itf.totalLength = std::min(pos, len);
    int foreign = 0;
    // The claimed count is only an upper bound: a claim of 20 gives at most 15 slots, and fewer
    // when the data ends first.
    const std::size_t wanted = std::min<std::size_t>(itf.endpointCount, kMaxSlots);
    while (itf.slots.size() < wanted && pos + 2 <= len) {
        const std::uint8_t bl = d[pos];
        const std::uint8_t type = d[pos + 1];
        if (bl < 2 || pos + bl > len) break; // a descriptor that runs past the data ends the walk
        if (type == 5) {
            // d[pos + 6] is read below, so a shorter endpoint descriptor ends the walk.
            if (bl < 7) break;
            std::unique_ptr<Endpoint> ep;
            // Attributes above 3 leave ep null. The empty slot is still pushed, so it uses up one
            // of the wanted slots and the endpoints after it keep their positions.
            if (d[pos + 3] <= 3) {
                ep = std::make_unique<Endpoint>();
                ep->length = bl;
                ep->type = type;
                ep->address = d[pos + 2];
                ep->attributes = d[pos + 3];
                ep->wMaxPacketSize = le16(d + pos + 4);
                ep->interval = d[pos + 6];
            }
            itf.slots.push_back(std::move(ep));
        } else if (++foreign > kMaxForeignDescriptors) {
            // pos has not moved yet, so totalLength leaves this descriptor out and
            // parseConfiguration goes on from it.
            break;
        }
        pos += bl;
        itf.totalLength = pos;
    }
    return itf;
}

Configuration parseConfiguration(const std::uint8_t *d, std::size_t len) {
    Configuration c;
    if (len < 9) return c;
    c.length = d[0];
    c.type = d[1];
    c.totalLength = le16(d + 2);
    c.interfaceCount = d[4];
    c.value = d[5];
    c.stringIndex = d[6];
    c.attributes = d[7];
    c.maxPower = d[8];
    // Both limits hold: a wTotalLength of 200 with 25 bytes received walks 25 bytes.
    const std::size_t total = std::min<std::size_t>(c.totalLength, len);
    std::size_t pos = std::max<std::size_t>(c.length, 9);
    while (pos + 2 <= total && c.interfaces.size() < kMaxInterfaces) {
        const std::uint8_t bl = d[pos];
        // A length of 0 would leave pos where it is and loop forever.
        if (bl < 2) break;
        if (d[pos + 1] == 4 && bl >= 9 && pos + 9 <= total) {
            c.interfaces.push_back(parseInterface(d + pos, total - pos));
            // Skips the interface with the endpoints already parsed. When bl claims more than is
            // left it is the larger value, which puts pos past total and ends the loop.
            pos += std::max<std::size_t>(c.interfaces.back().totalLength, bl);
        } else {
            pos += bl;
        }
    }
    // Counted after the walk, since settings with the same number may come later. Each interface
    // counts itself, so the result is at least 1.
    for (auto &itf : c.interfaces)
        itf.alternates = static_cast<std::uint8_t>(std::count_if(
            c.interfaces.begin(), c.interfaces.end(), [&](const Interface &o) { return o.number == itf.number; }));
    return c;
}

std::uint16_t chooseLanguage(const std::uint8_t *d, std::size_t len) {
    // Null or empty input gives n = 0, so the loop does not run and the result is 0.
    const std::size_t n = std::min<std::size_t>(len, d && len ? d[0] : 0);
    std::uint16_t chosen = 0;
    for (std::size_t pos = 2; pos + 2 <= n; pos += 2) {
        const std::uint16_t id = le16(d + pos);
        if (pos == 2) chosen = id;
        if (id == 0x0409) return id;
    }
    return chosen;
}

std::u16string parseString(const std::uint8_t *d, std::size_t len) {
    std::u16string s;
    if (!d || len < 2 || d[0] < 2) return s;
    const std::size_t end = std::min<std::size_t>({d[0], len, 255});
    // An odd last byte is dropped: with end = 5 the unit at 2 is taken, and the one at 4 would
    // need byte 5.
    for (std::size_t pos = 2; pos + 2 <= end; pos += 2) s.push_back(static_cast<char16_t>(le16(d + pos)));
    return s;
}

std::u16string UsbDevice::readString(std::uint8_t index) {
    // Index 0 means that there is no string; as a request it would fetch the language list.
    if (index == 0) return {};
    std::uint8_t buf[255] = {};
    // The first read fetches two bytes to learn bLength, the second asks for exactly that many.
    // bLength is at most 255, so it fits buf.
    if (io_->getDescriptor(kDescString, index, language, buf, 2) < 2 || buf[0] < 2) return {};
    const int n = io_->getDescriptor(kDescString, index, language, buf, buf[0]);
    return n < 2 ? std::u16string{} : parseString(buf, static_cast<std::size_t>(n));
}

std::unique_ptr<UsbDevice> UsbDevice::open(UsbBackend &backend, int index) {
    const int count = backend.countDevices();
    if (count <= 0 || index < 0 || index > count - 1) return nullptr;
    auto io = backend.open(index);
    if (!io) return nullptr;
    std::unique_ptr<UsbDevice> dev(new UsbDevice(std::move(io)));
    auto &io_ = *dev->io_;

    // Zeroed, so a read that writes nothing leaves the string indexes at 0 and the strings empty.
    // The configuration count then stays 0 too, and the loop below reads none.
    std::uint8_t dd[18] = {};
    if (io_.getDescriptor(kDescDevice, 0, 0, dd, sizeof dd) == 18) {
        dev->usbVersion = le16(dd + 2);
        dev->deviceClass = dd[4];
        dev->deviceSubclass = dd[5];
        dev->deviceProtocol = dd[6];
        dev->maxPacket0 = dd[7];
        dev->vendor = le16(dd + 8);
        dev->product = le16(dd + 10);
        dev->release = le16(dd + 12);
        dev->configurationCount = dd[17];
    }

    std::uint8_t langs[255] = {};
    if (io_.getDescriptor(kDescString, 0, 0, langs, 2) >= 2 && langs[0] >= 2) {
        const int n = io_.getDescriptor(kDescString, 0, 0, langs, langs[0]);
        // Must be set before the readString calls, which send it with each request.
        if (n > 0) dev->language = chooseLanguage(langs, static_cast<std::size_t>(n));
    }
    dev->manufacturer = dev->readString(dd[14]);
    dev->productName = dev->readString(dd[15]);
    dev->serialNumber = dev->readString(dd[16]);

    for (int i = 0; i < std::min<int>(dev->configurationCount, kMaxConfigurations); ++i) {
        std::uint8_t head[9] = {};
        if (io_.getDescriptor(kDescConfiguration, static_cast<std::uint8_t>(i), 0, head, 9) != 9) break;
        const std::uint16_t total = le16(head + 2);
        // At least 9 bytes, so that the header fits even when wTotalLength claims less.
        std::vector<std::uint8_t> whole(std::max<std::uint16_t>(total, 9));
        const int n = io_.getDescriptor(kDescConfiguration, static_cast<std::uint8_t>(i), 0, whole.data(),
                                        static_cast<std::uint16_t>(whole.size()));
        if (n < 9) break;
        dev->configurations.push_back(parseConfiguration(whole.data(), static_cast<std::size_t>(n)));
    }

    dev->control.address = 0;
    dev->control.attributes = 0;
    dev->control.wMaxPacketSize = dev->maxPacket0;
    // The address of control stays valid after the return, because the device lives on the heap
    // and only the unique_ptr moves.
    dev->endpoints = {&dev->control};
    if (!dev->configurations.empty() && !dev->configurations[0].interfaces.empty())
        dev->selectConfiguration0();
    return dev;
}

bool UsbDevice::selectConfiguration0() {
    if (configurations.empty() || configurations[0].interfaces.empty()) return false;
    auto &cfg = configurations[0];
    const int alt = io_->alternateSetting(cfg.interfaces[0].number);
    // A failed query becomes 0xFF, which matches only an interface with alternate 255. Without a
    // match the function returns false and leaves current and endpoints as they were.
    const int wanted = alt < 0 ? 0xFF : alt;
    for (auto &itf : cfg.interfaces) {
        if (itf.alternate != wanted) continue;
        current = &itf;
        endpoints = {&control};
        // Empty slots go in as null, so positions in endpoints match the slots shifted by one;
        // users must check for null.
        for (auto &slot : itf.slots) endpoints.push_back(slot.get());
        return true;
    }
    return false;
}

} // namespace qvusb
