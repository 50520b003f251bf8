#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxr8857/dispatcher.h"

namespace kxr8857::test {

// Records every board call in order as text; writes reach it unless `linkUp` is false.
class RecordingBoard : public IBoard {
public:
    bool linkUp = true;
    bool openSucceeds = true;
    std::uint32_t readAnswer = 0x1234;
    std::vector<std::uint32_t> words;
    std::vector<std::string> calls;

    bool writeRegister(std::uint32_t word) override {
        calls.push_back("write");
        if (!linkUp) return false;
        words.push_back(word);
        return true;
    }
    std::uint32_t readRegister(std::uint8_t request) override {
        calls.push_back("read " + std::to_string(request));
        return readAnswer;
    }
    void chipSelect(bool on) override { calls.push_back(on ? "chip 1" : "chip 0"); }
    bool openLink() override {
        calls.push_back("open");
        return openSucceeds;
    }
    void initialiseTarget() override { calls.push_back("init"); }
    void closeLink() override { calls.push_back("close"); }
};

}  // namespace kxr8857::test
