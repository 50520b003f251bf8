// The register model every program keeps: its field set, the captions that
// record what the next write sends, the current-register selector, and the
// write rule (a caption counts as written only when the board took its word).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kxeval/board.h"
#include "kxeval/captions.h"
#include "kxeval/fields.h"
#include "kxeval/messages.h"

namespace kxeval {

// Selector values the transceiver programs give a meaning besides their
// captioned registers.
inline constexpr std::uint8_t kSelectReadback = 7;
inline constexpr std::uint8_t kSelectPowerDown = 8;
inline constexpr std::uint8_t kSelectTest = 15;
inline constexpr std::uint8_t kSelectRawText = 99;

// What shared code (windows, start-up, the write rule) needs of any program's
// model, whatever its field enumeration.
struct RegisterModelBase {
    virtual ~RegisterModelBase() = default;
    virtual const FieldSet& fieldSet() const = 0;
    const WordShape& shape() const { return fieldSet().shape(); }

    RegisterDisplay display;
    std::uint8_t selector = 0;
    std::string rawText;             // written unchanged by the raw-text selector
    std::uint32_t readbackWord = 0;  // the last readback answer (0 when it did not reach the board)
    bool readbackReached = false;
};

template <class E>
struct RegisterModelOf : RegisterModelBase {
    explicit RegisterModelOf(const RegisterLayout& layout) : fields(layout) {}
    const FieldSet& fieldSet() const override { return fields; }

    FieldSetOf<E> fields;
};

struct WriteResult {
    bool acted = false;                       // false for selectors with no meaning
    std::optional<std::uint32_t> word;        // the word sent
    bool reached = false;                     // the board took it
    std::optional<std::uint32_t> readRequest; // a readback request
    Messages messages;
};

// Sends one word.
WriteResult sendWord(std::uint32_t word, IBoard& board);
// Sends the word register `reg`'s caption shows; the caption turns written
// only when the board took it.
WriteResult writeCaption(RegisterModelBase& model, int reg, IBoard& board);
// Sends the raw register text (a decimal or "&H" number, as the direct register
// window holds it); a text that is no 32-bit pattern is refused with a message.
WriteResult writeRawText(RegisterModelBase& model, IBoard& board);
// Sends a readback request; the answer lands in the model (0 when it did not
// reach the board).
WriteResult readBack(RegisterModelBase& model, std::uint32_t request, IBoard& board);

// The USB link state as the "Connect USB" button shows it.
inline constexpr const char* kConnectCaption = "Connect USB";
inline constexpr const char* kDisconnectCaption = "Disconnect USB";
inline constexpr const char* kLinkFailedText =
    "Failed to initialise RPC link to target board. Check USB connection.";

struct ConnectOptions {
    // The KXR8853 program stops the board's radio MAC before initialising it.
    bool macCloseFirst = false;
    // What a program does once the target is initialised, before the chip is
    // selected (the KXR8879 turns its chip enable on).
    std::function<void()> beforeChipSelect;
};

struct ConnectResult {
    std::string caption;        // the button's new caption
    bool endProgram = false;    // the link could not be opened
    Messages messages;
};
// Connect or disconnect by the present caption. `pause` waits the given
// milliseconds (500 after opening, 200 after initialising the target).
ConnectResult toggleConnection(const std::string& caption, IBoard& board,
                               const std::function<void(int)>& pause, ConnectOptions options = {});

}  // namespace kxeval
