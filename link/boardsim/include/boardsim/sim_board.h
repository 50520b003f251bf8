// The simulated mother board: the firmware side of the USB link, behind the same
// device interface as a real board. It keeps the chip's 16 registers and the
// 256-byte parameter EEPROM, answers every remote call, raises link events and
// user interrupts, and can be told to misbehave in the ways a real board or
// cable does.
//
// In-process use (tests):
//     auto board = std::make_shared<boardsim::SimBoard>();
//     boardsim::attach(board);            // QvUsbInitialise now opens this board
//     ... QvUsbInitialise / rpc_initialise, calls ...
//     board->chipRegister(3); board->calls(); board->injectEvent(3, 5, -60, {1, 2});
//     boardsim::detach();
// Any program: QVUSB_DEVICE=sim makes QvUsbComms use a board of its own.
// QVUSB_SIM_LOG=<file> makes every board append one line per remote call.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "boardsim/chip_model.h"
#include "qvusb/backend.h"

namespace boardsim {

// Remote-call identifiers the firmware answers.
enum Call : std::uint8_t {
    kGetSwVersion = 0x01, kTxPacket = 0x02, kPollDl = 0x03, kMacInitialise = 0x04,
    kMacClose = 0x05, kPurgePacket = 0x06, kReadReg = 0x10, kWriteReg = 0x11, kChipSel = 0x12,
    kResetTarget = 0x13, kReadEeByte = 0x18, kWriteEeByte = 0x19, kReadEeWord = 0x1A,
    kWriteEeWord = 0x1B, kEraseEePage = 0x1C, kEraseEeAll = 0x1D, kConfigReadFromEe = 0x20,
    kConfigUseDefaults = 0x21, kConfigSet = 0x22, kReadDutyCycle = 0x30,
    kInitialiseTarget = 0x40
};

// Status bytes of the status endpoint.
enum Status : std::uint8_t {
    kStatusIdle = 0, kStatusReply = 1, kStatusEvent = 2, kStatusInterrupt = 3, kStatusCommError = 16
};

// Endpoint addresses (without the direction bit).
inline constexpr std::uint8_t kStatusEndpoint = 1;
inline constexpr std::uint8_t kOutEndpoint = 4;
inline constexpr std::uint8_t kInEndpoint = 8;

inline constexpr std::uint16_t kDefaultRelease = 0x0060;
inline constexpr std::size_t kEepromSize = 256;

// One remote call as the board received and answered it.
struct CallRecord {
    std::uint8_t id = 0;
    std::vector<std::uint8_t> args;   // the request after the identifier
    std::vector<std::uint8_t> reply;  // the reply payload sent back (empty: none)
};

// A packet sent by mac_tx_packet.
struct TxPacket {
    std::uint8_t destination = 0;
    std::uint8_t ackFlag = 0;
    std::vector<std::uint8_t> data;
};

namespace detail { struct BoardState; }

class SimBoard : public qvusb::UsbBackend {
public:
    SimBoard();
    ~SimBoard() override;
    SimBoard(const SimBoard &) = delete;
    SimBoard &operator=(const SimBoard &) = delete;

    // --- identity and descriptors (take effect at the next open) ---
    void setIds(std::uint16_t vendor, std::uint16_t product);
    void setRelease(std::uint16_t bcdDevice);                 // default 0x0060
    void setMaxPacketSize(std::uint16_t size);                // all three endpoints; default 64
    void removeEndpoint(std::uint8_t address);                // 1, 4 or 8: left out of the descriptors
    void setPresent(bool present);                            // false: no board to enumerate

    // --- the chip ---
    std::uint32_t chipRegister(unsigned index) const;         // index 0..15 (word bits 0-3)
    std::array<std::uint32_t, 16> chipRegisters() const;
    void setChipRegister(unsigned index, std::uint32_t word);
    // How many low bits of a written word name its register: 4 (default) or 2
    // for a transmitter (QVUSB_SIM_CHIP=kxr8879 sets 2).
    void setRegisterAddressBits(unsigned bits);
    bool chipSelected() const;
    // The word a readback (0x10) answers, per request, from the low byte of its
    // argument. Default: the KXR8857 chip model when it answers (below), else
    // the stored register whose number is that byte & 15.
    void setReadback(std::function<std::uint32_t(std::uint8_t address)> readback);
    // Words answered first, one per readback request, before the function above.
    void queueReadbackWords(std::vector<std::uint32_t> words);
    // The KXR8857 chip model (chip_model.h) answers readbacks from the words the
    // board last received. Off by default; QVUSB_SIM_CHIP=1 turns it on for a
    // board made while it is set.
    void setChipAnswers(bool on);
    void setChipQuantities(const ChipQuantities &q);
    ChipQuantities chipQuantities() const;
    std::uint32_t filterCalResult() const;                    // 0 none, 20 coarse, 21 fine

    // --- the EEPROM (erased = 0xFF; programming only clears bits) ---
    std::array<std::uint8_t, kEepromSize> eeprom() const;
    std::uint8_t eepromByte(unsigned address) const;
    std::uint32_t eepromWord(unsigned address) const;          // big-endian at address
    void setEeprom(const std::array<std::uint8_t, kEepromSize> &contents);

    // --- other firmware answers ---
    void setVersion(std::uint32_t version);                   // 0x01
    void setDutyCycle(std::uint16_t duty);                    // 0x30
    void setTxResult(std::uint8_t result);                    // 0x02, default 2 (accepted)
    // A fixed reply payload for an identifier, instead of the computed one.
    void setReply(std::uint8_t id, std::vector<std::uint8_t> payload);
    void clearReply(std::uint8_t id);
    bool macRunning() const;
    int resetCount() const;
    std::vector<TxPacket> txPackets() const;
    std::vector<std::uint8_t> lastConfig() const;             // data of the last config_set

    // --- things the board reports by itself ---
    void injectEvent(std::uint8_t type, std::uint8_t address, std::int8_t rssi,
                     std::vector<std::uint8_t> data);
    void injectUserInterrupt();
    // A status packet exactly as given (may be empty) and the bytes it puts on
    // endpoint 8 (may be empty), for malformed frames.
    void injectRaw(std::vector<std::uint8_t> statusPacket, std::vector<std::uint8_t> inData);

    // --- faults ---
    void setStatusSilent(bool silent);                        // status endpoint never answers
    void failOutTransfers(int count);                         // next count OUT transfers fail; -1 all; 0 none
    void failInPiece(int piece);                              // next frame on endpoint 8 fails at this piece (0 first); -1 none
    void failOutPiece(int piece);                             // next request frame fails at this piece; -1 none
    void zeroLengthPiece();                                   // next transfer on endpoint 8 brings an empty packet
    void injectCommError(std::uint8_t errorByte);             // status 16, then the byte
    void injectUnknownStatus(std::uint8_t status);
    void shortenNextReply(std::size_t payloadBytes);          // next reply carries only this many bytes
    void holdReplies(bool hold);                              // replies wait for releaseReplies()
    void releaseReplies();
    void delayReplies(std::chrono::milliseconds delay);       // replies become ready this late
    void disconnect();                                        // every transfer fails; no board to enumerate
    void forgetReports();                                     // drops all it had to say, held replies too (a reset)
    void reconnect();

    // --- what reached the board ---
    std::vector<CallRecord> calls() const;
    void clearCalls();
    // Waits until at least n calls have been received; false on time-out.
    bool waitForCalls(std::size_t n, std::chrono::milliseconds timeout) const;
    // Lengths of the transfers on the OUT endpoint and the IN endpoint (8), in order.
    std::vector<std::size_t> outPieces() const;
    std::vector<std::size_t> inPieces() const;
    void clearPieces();
    // The time-outs the host gave its transfers, by endpoint address with its
    // direction bit (0x81, 0x04, 0x88).
    std::map<std::uint8_t, std::set<std::chrono::milliseconds>> transferTimeouts() const;
    int openDevices() const;                                  // device objects now open
    std::size_t pendingReports() const;                       // reports not yet fetched by the PC
    // Transfers so far that the board had nothing for and that began to wait
    // (as a board does until it has something, the transfer's time-out, or an abort).
    std::uint64_t transferWaits() const;
    // Appends one line per remote call to path (empty: no log). A new board takes
    // QVUSB_SIM_LOG from the environment.
    void setLogFile(const std::string &path);

    // --- qvusb::UsbBackend ---
    int countDevices() override;
    std::unique_ptr<qvusb::UsbBackendDevice> open(int index) override;

private:
    std::shared_ptr<detail::BoardState> state_;
};

// Makes board the device every later QvUsbInitialise of this process opens.
inline void attach(std::shared_ptr<SimBoard> board) { qvusb::setBackend(std::move(board)); }
// Back to the default device (QVUSB_DEVICE, else libusb).
inline void detach() { qvusb::setBackend(nullptr); }

} // namespace boardsim
