// The register write dispatcher and the board connection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kxr8857/captions.h"
#include "kxr8857/fields.h"
#include "kxr8857/messages.h"

namespace kxr8857 {

// What the dispatcher needs of the board link.
class IBoard {
public:
    virtual ~IBoard() = default;
    // True when the word reached the board (a dropped or failed write is false).
    virtual bool writeRegister(std::uint32_t word) = 0;
    // The readback request is 5 bits; returns the board's 32-bit answer.
    virtual std::uint32_t readRegister(std::uint8_t request) = 0;
    virtual void chipSelect(bool on) = 0;
    // Link: open returns true when the link is up.
    virtual bool openLink() = 0;
    virtual void initialiseTarget() = 0;
    virtual void closeLink() = 0;
};

// Selector values with a meaning besides the captioned registers 0-6 and 9-13.
inline constexpr std::uint8_t kSelectReadback = 7;
inline constexpr std::uint8_t kSelectPowerDown = 8;
inline constexpr std::uint8_t kSelectTest = 15;
inline constexpr std::uint8_t kSelectRawText = 99;

// The register model of a program: fields, captions and the dispatcher's state.
struct RegisterModel {
    explicit RegisterModel(const RegisterLayout& layout);

    FieldSet fields;
    RegisterDisplay display;
    std::uint8_t selector = 0;
    std::string rawText;            // written unchanged by selector 99
    std::uint32_t readbackWord = 0; // result of the last selector-7 call
};

struct WriteResult {
    bool acted = false;                      // false for selectors with no meaning
    std::optional<std::uint32_t> word;       // the word sent
    bool reached = false;                    // the board took it
    std::optional<std::uint8_t> readRequest; // selector 7
    Messages messages;
};

// KXR8857 rules: see kxr8857Layout() for the fields they read.
void assembleRegisters(RegisterModel& model);
WriteResult writeRegister(RegisterModel& model, IBoard& board);
// "Program Register 0 to 4 ": R1, R3, R0, R4, R2.
std::vector<WriteResult> programRegisters0To4(RegisterModel& model, IBoard& board);

// The USB link state as the "Connect USB" button shows it.
inline constexpr const char* kConnectCaption = "Connect USB";
inline constexpr const char* kDisconnectCaption = "Disconnect USB";
inline constexpr const char* kLinkFailedText =
    "Failed to initialise RPC link to target board. Check USB connection.";

struct ConnectResult {
    std::string caption;        // the button's new caption
    bool endProgram = false;    // the link could not be opened
    Messages messages;
};
// Connect or disconnect by the present caption. `pause` waits the given
// milliseconds (500 after opening, 200 after initialising the target).
ConnectResult toggleConnection(const std::string& caption, IBoard& board,
                               const std::function<void(int)>& pause);

}  // namespace kxr8857
