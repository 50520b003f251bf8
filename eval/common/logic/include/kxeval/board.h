// What the register engine needs of a board, and a chooser that lets a program
// switch between boards (USB mother board, parallel-port board) at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxeval {

// The serial protocol of a board on the parallel port: the KXR8859 board's
// (32-bit words, readback) or the transmitter boards' (24-bit words).
enum class PortBoard { Kxr8859, Transmitter };

// A readback answer and whether the request reached the board: a word that did
// not come from the chip is never decoded as a measurement.
struct ReadResult {
    std::uint32_t word = 0;
    bool reached = false;
};

class IBoard {
public:
    virtual ~IBoard() = default;
    // True when the word reached the board (a dropped or failed write is false).
    virtual bool writeRegister(std::uint32_t word) = 0;
    // The readback request (5 bits on the transceivers) and the chip's answer.
    virtual ReadResult readRegister(std::uint32_t request) = 0;
    virtual void chipSelect(bool on) = 0;
    // Link: open returns true when the link is up.
    virtual bool openLink() = 0;
    virtual void initialiseTarget() = 0;
    virtual void closeLink() = 0;
    // Stops the board's radio MAC (the KXR8853 program does before initialising).
    virtual void macClose() {}
};

// A board that reaches nothing: what a program talks to before a board is chosen.
class NoBoard final : public IBoard {
public:
    bool writeRegister(std::uint32_t) override { return false; }
    ReadResult readRegister(std::uint32_t) override { return {}; }
    void chipSelect(bool) override {}
    bool openLink() override { return false; }
    void initialiseTarget() override {}
    void closeLink() override {}
};

// Forwards every call to the board chosen last; before any choice (or after
// choosing -1) nothing reaches a board. The chooser does not own its boards.
class BoardChooser final : public IBoard {
public:
    struct Entry {
        std::string name;
        IBoard* board = nullptr;
    };
    BoardChooser() = default;
    explicit BoardChooser(std::vector<Entry> boards, int initial = -1);

    void add(std::string name, IBoard* board);
    // False (and nothing chosen) for an index with no board.
    bool choose(int index);
    int chosen() const { return chosen_; }
    const std::vector<Entry>& boards() const { return boards_; }
    IBoard& current();

    bool writeRegister(std::uint32_t word) override { return current().writeRegister(word); }
    ReadResult readRegister(std::uint32_t request) override { return current().readRegister(request); }
    void chipSelect(bool on) override { current().chipSelect(on); }
    bool openLink() override { return current().openLink(); }
    void initialiseTarget() override { current().initialiseTarget(); }
    void closeLink() override { current().closeLink(); }
    void macClose() override { current().macClose(); }

private:
    std::vector<Entry> boards_;
    int chosen_ = -1;
    NoBoard none_;
};

}  // namespace kxeval
