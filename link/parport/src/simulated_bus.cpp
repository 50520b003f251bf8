/*
 * Keeps parallel ports in memory, each with a data latch, a status byte, a control register and
 * perhaps an attached device. Reads and writes go through reach(), which applies the claim rule,
 * then use the register at the address's offset and are noted in a bounded log and an optional
 * file. A device is told of data and control writes and can shape status reads. find(), reach()
 * and note() take no lock themselves and rely on the caller's.
 */
#include <cstdio>

#include "kx/parport.h"

namespace kx::parport {

SimulatedBus::SimulatedBus(std::vector<uint16_t> bases) {
    for (uint16_t b : bases) {
        ports_.emplace_back();
        ports_.back().base = b;
    }
}

SimulatedBus::~SimulatedBus() {
    if (notes_.file)
        std::fclose(notes_.file);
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

// Refusal blocks only ports without a claim; one claimed earlier stays usable.
SimulatedBus::Port *SimulatedBus::reach(uint16_t address) {
    Port *p = find(address);
    // Outside a claim the access needs a claim of its own, as on ppdev.
    return p && (p->claimed || !refuse_) ? p : nullptr;
}

void SimulatedBus::Notes::line(std::string_view text) {
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

void SimulatedBus::note(Access::Kind kind, uint16_t address, uint8_t value) {
    // A limit of 0 turns the log in memory off; an open file gets its line either way.
    if (limit_ > 0) {
        if (log_.size() >= limit_)
            log_.pop_front();
        log_.push_back(Access{kind, address, value});
    }
    if (!notes_.file)
        return;
    // Indexed by Access::Kind, so the order must match the enum.
    static const char *const kNames[] = {"in", "out", "claim", "release"};
    std::fprintf(notes_.file, "%s 0x%04X 0x%02X\n", kNames[kind], address, value);
    std::fflush(notes_.file);
}

std::optional<uint8_t> SimulatedBus::read(uint16_t address) {
    std::lock_guard lock(m_);
    Port *p = reach(address);
    if (!p)
        return std::nullopt;
    uint8_t v;
    switch (address - p->base) {
    case kDataOffset:
        // A stuck value outranks the rest; otherwise reverse direction shows the external byte and
        // forward the latch. With 0xFF stuck, writing 0x55 reads back 0xFF and detect() fails.
        v = p->stuck ? p->stuckValue : (p->control & kControlReverse) ? p->external : p->data;
        break;
    case kStatusOffset:
        v = p->device ? p->device->statusRead(p->status) : p->status;
        break;
    default:
        v = p->control;
        break;
    }
    note(Access::In, address, v);
    return v;
}

bool SimulatedBus::write(uint16_t address, uint8_t value) {
    std::lock_guard lock(m_);
    Port *p = reach(address);
    if (!p)
        return false;
    switch (address - p->base) {
    case kDataOffset:
        // The latch takes the byte even while reads show a stuck or external value.
        p->data = value;
        // Noted before the device runs, so lines the device adds to the file follow the write that
        // caused them.
        note(Access::Out, address, value);
        if (p->device)
            p->device->dataWritten(value, notes_);
        break;
    case kStatusOffset:
        note(Access::Out, address, value);  // read-only: the register ignores it
        break;
    default:
        p->control = value;
        note(Access::Out, address, value);
        if (p->device)
            p->device->controlWritten(value, notes_);
        break;
    }
    return true;
}

bool SimulatedBus::claim(uint16_t address) {
    std::lock_guard lock(m_);
    Port *p = find(address);
    // Claims are not counted: claiming twice succeeds and is noted twice, yet one release ends
    // both.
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
    // Any register address of the port finds it, not just the base; an unknown address is ignored.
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

void SimulatedBus::refuseClaims(bool refuse) {
    std::lock_guard lock(m_);
    refuse_ = refuse;
}

// Replaces the device attached before; null leaves the port with none. The new device is not told
// the current lines and first hears of them at the next write.
void SimulatedBus::attach(uint16_t base, std::shared_ptr<PortDevice> device) {
    std::lock_guard lock(m_);
    if (Port *p = find(base))
        p->device = std::move(device);
}

std::shared_ptr<PortDevice> SimulatedBus::device(uint16_t base) const {
    std::lock_guard lock(m_);
    const Port *p = find(base);
    return p ? p->device : nullptr;
}

// Looks at the latch directly: it needs no claim, notes nothing and ignores direction and stuck
// values.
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
    return {log_.begin(), log_.end()};
}

void SimulatedBus::clearAccesses() {
    std::lock_guard lock(m_);
    log_.clear();
}

void SimulatedBus::setRecordLimit(size_t limit) {
    std::lock_guard lock(m_);
    limit_ = limit;
    // The oldest entries go first: with 5 entries, a limit of 3 drops two.
    while (log_.size() > limit_)
        log_.pop_front();
}

size_t SimulatedBus::recordLimit() const {
    std::lock_guard lock(m_);
    return limit_;
}

bool SimulatedBus::logTo(const std::string &path) {
    std::lock_guard lock(m_);
    // The old file is closed first, so if the new one cannot be opened, file logging is off.
    if (notes_.file) {
        std::fclose(notes_.file);
        notes_.file = nullptr;
    }
    // An empty path just stops the file logging and counts as success.
    if (path.empty())
        return true;
    // Appending keeps what an existing file already holds.
    notes_.file = std::fopen(path.c_str(), "ae");
    return notes_.file != nullptr;
}

}  // namespace kx::parport
