// A board for tests: every call is recorded as a line of text, in order, into
// a log the test may share with other recorders (pauses, messages); writes and
// readbacks reach it while `linkUp` is true.
//
// It starts with its link DOWN unless built with `up` true: until openLink
// (Connect USB) or the test sets `linkUp`, a write is logged but not taken
// (writeRegister returns false, `reached` stays empty, and the program keeps
// the caption pending).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kxeval/board.h"

namespace kxeval::testing {

inline std::string hex8(std::uint32_t w)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", w);
    return buf;
}

class RecordingBoard : public IBoard {
public:
    // Records into its own `calls`.
    explicit RecordingBoard(bool up = false) : linkUp(up), log_(calls) {}
    // Records into a log shared with other recorders.
    explicit RecordingBoard(std::vector<std::string>& log, bool up = false) : linkUp(up), log_(log) {}
    RecordingBoard(const RecordingBoard&) = delete;
    RecordingBoard& operator=(const RecordingBoard&) = delete;

    bool linkUp = false;
    bool openSucceeds = true;
    // The readback answer; without one the board echoes the request.
    std::optional<std::uint32_t> readAnswer;
    std::vector<std::uint32_t> reached;  // words the board took
    std::vector<std::string> calls;      // the own log (unused with a shared one)

    bool writeRegister(std::uint32_t word) override
    {
        log_.push_back("write " + hex8(word));
        if (linkUp)
            reached.push_back(word);
        return linkUp;
    }
    ReadResult readRegister(std::uint32_t request) override
    {
        log_.push_back("read " + std::to_string(request));
        return {readAnswer.value_or(request), linkUp};
    }
    void chipSelect(bool on) override { log_.push_back(on ? "chipsel 1" : "chipsel 0"); }
    bool openLink() override
    {
        log_.push_back("open");
        linkUp = openSucceeds;
        return linkUp;
    }
    void initialiseTarget() override { log_.push_back("target"); }
    void closeLink() override
    {
        log_.push_back("close");
        linkUp = false;
    }
    void macClose() override { log_.push_back("macclose"); }

private:
    std::vector<std::string>& log_;
};

}  // namespace kxeval::testing
