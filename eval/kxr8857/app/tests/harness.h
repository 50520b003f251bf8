// A KXR8857 program with its windows, driven offscreen: the board and the waits
// are recorded into one call log, message boxes into a recorder, and modal shows
// return at once.
#pragma once

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Kxr8857Program.h"
#include "kx/forms/form.h"
#include "kx/forms/messages.h"
#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/Pause.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxr8857ui/synthform.h"

namespace kxtest {

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "kxr8857-tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

inline std::string hex8(std::uint32_t w)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", w);
    return buf;
}

class RecordingBoard : public kxr8857::IBoard {
public:
    explicit RecordingBoard(std::vector<std::string>& log) : log_(log) {}
    bool linkUp = false;
    bool openSucceeds = true;
    std::vector<std::uint32_t> reached;  // words the board took

    bool writeRegister(std::uint32_t word) override
    {
        log_.push_back("write " + hex8(word));
        if (linkUp)
            reached.push_back(word);
        return linkUp;
    }
    std::uint32_t readRegister(std::uint8_t request) override
    {
        log_.push_back("read " + std::to_string(request));
        return request;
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

private:
    std::vector<std::string>& log_;
};

class RecordingPause : public kxr8857ui::Pause {
public:
    explicit RecordingPause(std::vector<std::string>& log) : log_(log) {}
    void wait(std::chrono::milliseconds ms) override { log_.push_back("pause " + std::to_string(ms.count())); }

private:
    std::vector<std::string>& log_;
};

struct Program {
    explicit Program(const std::string& commandLine = {}, kxr8857::IBoard* useBoard = nullptr)
        : board(useBoard ? useBoard : &recorder)
    {
        ensureApp();
        program.attach(forms);
        forms.main().Form_Load(commandLine);
    }
    ~Program() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    kxr8857ui::Main& main() { return forms.main(); }
    kxr8857ui::synthform& synth() { return forms.synth(); }
    kxr8857ui::frmTestModes& testModes() { return forms.testModes(); }
    std::string caption(int reg) const
    {
        return program.model().display.captions[static_cast<std::size_t>(reg)].text;
    }
    bool pending(int reg) const { return program.model().display.captions[static_cast<std::size_t>(reg)].pending; }
    // Lets unloaded windows go, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::vector<std::string> log;
    RecordingBoard recorder{log};
    RecordingPause pause{log};
    kx::forms::MessageRecorder messages;
    kx::forms::NonBlockingModals modals;
    kxr8857app::Kxr8857Program program;
    int ended = 0;
    kxr8857::IBoard* board;
    kxr8857ui::EvalForms forms{program, {board, &pause, [this] { ++ended; }}};
};

}  // namespace kxtest
