#include <cstdio>

#include "kx/parport.h"

namespace kx::parport {

SimulatedBus::SimulatedBus(std::vector<uint16_t> bases) {
    for (uint16_t b : bases)
        ports_.push_back(Port{b});
}

SimulatedBus::Port *SimulatedBus::find(uint16_t address) {
    for (Port &p : ports_)
        if (static_cast<uint16_t>(address - p.base) <= kControlOffset)
            return &p;
    return nullptr;
}

const SimulatedBus::Port *SimulatedBus::find(uint16_t address) const {
    return const_cast<SimulatedBus *>(this)->find(address);
}

void SimulatedBus::note(Access::Kind kind, uint16_t address, uint8_t value) {
    log_.push_back(Access{kind, address, value});
    if (logPath_.empty())
        return;
    if (FILE *f = std::fopen(logPath_.c_str(), "a")) {
        static const char *const kNames[] = {"in", "out", "claim", "release"};
        std::fprintf(f, "%s 0x%04X 0x%02X\n", kNames[kind], address, value);
        std::fclose(f);
    }
}

uint8_t SimulatedBus::in(uint16_t address) {
    std::lock_guard lock(m_);
    uint8_t v = kFloatingBus;
    if (const Port *p = find(address)) {
        switch (address - p->base) {
        case kDataOffset:
            v = p->stuck ? p->stuckValue : (p->control & kControlReverse) ? p->external : p->data;
            break;
        case kStatusOffset:
            v = p->device ? p->device->statusRead(p->status) : p->status;
            break;
        default:
            v = p->control;
            break;
        }
    }
    note(Access::In, address, v);
    return v;
}

void SimulatedBus::out(uint16_t address, uint8_t value) {
    std::lock_guard lock(m_);
    Port *p = find(address);
    if (p) {
        switch (address - p->base) {
        case kDataOffset:
            p->data = value;
            break;
        case kStatusOffset:
            break;  // read-only
        default:
            p->control = value;
            break;
        }
    }
    note(Access::Out, address, value);
    if (p && p->device) {
        if (address == p->base)
            p->device->dataWritten(value);
        else if (address == p->base + kControlOffset)
            p->device->controlWritten(value);
    }
}

bool SimulatedBus::claim(uint16_t address) {
    std::lock_guard lock(m_);
    Port *p = find(address);
    const bool ok = p && !refuse_;
    if (ok) {
        p->claimed = true;
        note(Access::Claim, p->base, 0);
    }
    return ok;
}

void SimulatedBus::release(uint16_t address) {
    std::lock_guard lock(m_);
    Port *p = find(address);
    if (p && p->claimed) {
        p->claimed = false;
        note(Access::Release, p->base, 0);
    }
}

bool SimulatedBus::claimed(uint16_t address) const {
    std::lock_guard lock(m_);
    const Port *p = find(address);
    return p && p->claimed;
}

uint16_t SimulatedBus::portBase(int number) const {
    std::lock_guard lock(m_);
    return number >= 1 && static_cast<size_t>(number) <= ports_.size()
               ? ports_[static_cast<size_t>(number - 1)].base
               : uint16_t{0};
}

void SimulatedBus::setStatus(uint16_t base, uint8_t value) {
    std::lock_guard lock(m_);
    if (Port *p = find(base))
        p->status = value;
}

void SimulatedBus::setStuckData(uint16_t base, uint8_t value) {
    std::lock_guard lock(m_);
    if (Port *p = find(base)) {
        p->stuck = true;
        p->stuckValue = value;
    }
}

void SimulatedBus::clearStuckData(uint16_t base) {
    std::lock_guard lock(m_);
    if (Port *p = find(base))
        p->stuck = false;
}

void SimulatedBus::setExternalData(uint16_t base, uint8_t value) {
    std::lock_guard lock(m_);
    if (Port *p = find(base))
        p->external = value;
}

void SimulatedBus::attach(uint16_t base, std::shared_ptr<PortDevice> device) {
    std::lock_guard lock(m_);
    if (Port *p = find(base))
        p->device = std::move(device);
}

void SimulatedBus::refuseClaims(bool refuse) {
    std::lock_guard lock(m_);
    refuse_ = refuse;
}

uint8_t SimulatedBus::dataLatch(uint16_t base) const {
    std::lock_guard lock(m_);
    const Port *p = find(base);
    return p ? p->data : kFloatingBus;
}

uint8_t SimulatedBus::controlRegister(uint16_t base) const {
    std::lock_guard lock(m_);
    const Port *p = find(base);
    return p ? p->control : kFloatingBus;
}

std::vector<Access> SimulatedBus::accesses() const {
    std::lock_guard lock(m_);
    return log_;
}

void SimulatedBus::clearAccesses() {
    std::lock_guard lock(m_);
    log_.clear();
}

void SimulatedBus::logTo(const std::string &path) {
    std::lock_guard lock(m_);
    logPath_ = path;
}

}  // namespace kx::parport
