// The program side of the dialogs in tests: a HostCommands that records every
// command and carries it out on an in-memory EEPROM that keeps the board's
// rules (erased 0xFF, programming clears bits), replying as the program does:
// later, and only to the dialog whose token the command carried.
#pragma once

#include <QApplication>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "host/eeprom.h"
#include "host/memory_eeprom.h"
#include "hostdlg/commands.h"
#include "hostdlg/config_dialog.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "kx/forms/messages.h"
#include "reply_queue.h"
#include "qtapp.h"

namespace hostdlg::test {

using kx::forms::test::app;

// The texts of the boxes shown so far.
inline QStringList Texts(const kx::forms::MessageRecorder& recorder)
{
    QStringList out;
    for (const QString& t : recorder.texts()) out << t;
    return out;
}

struct Sent {
    std::string what;
    ReplyTo owner = 0;
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    std::vector<std::uint8_t> data;
};

class FakeHost : public HostCommands {
public:
    void stopTargetTasks() override
    {
        note("stop");
        if (onStop) onStop();
    }
    bool downloadConfig(ReplyTo owner, const host::LinkConfig& record) override
    {
        note("download", owner);
        downloaded = record;
        host::DownloadLinkConfig(eeprom, record);
        return posted;
    }
    bool readBackConfig(ReplyTo owner) override
    {
        note("readback", owner);
        const host::LinkConfig record = host::ReadBackLinkConfig(eeprom);
        replies.push([this, owner, record] {
            if (configDlg && configDlg->replyTo() == owner) configDlg->configReadBack(record);
        });
        return posted;
    }
    bool writeDemoSelect(std::uint32_t word) override
    {
        note("demo", 0, 0, word);
        host::WriteDemoSelect(eeprom, word);
        return posted;
    }
    bool eraseEepromAll() override
    {
        note("eraseall");
        eeprom.EraseAll();
        return posted;
    }
    bool sendTestData(ReplyTo owner, std::uint8_t destination, bool acknowledge,
                      const std::vector<std::uint8_t>& data) override
    {
        note("tx", owner, destination, acknowledge ? 1u : 0u, data);
        return posted;
    }
    bool purgePacket(ReplyTo owner, std::uint8_t address) override
    {
        note("purge", owner, address);
        return posted;
    }
    bool readEepromWord(ReplyTo owner, std::uint16_t address) override
    {
        note("read", owner, address);
        const std::uint32_t word = address < host::kEeSize ? eeprom.ReadWord(address) : 0xFFFFFFFF;
        replies.push([this, owner, word] {
            if (editorDlg && editorDlg->replyTo() == owner) editorDlg->eepromWord(word);
        });
        return posted;
    }
    bool writeEepromWord(std::uint16_t address, std::uint32_t word) override
    {
        note("write", 0, address, word);
        if (address < host::kEeSize) eeprom.WriteWord(address, word);
        return posted;
    }
    bool eraseEepromWord(ReplyTo owner, std::uint16_t address) override
    {
        note("erase", owner, address);
        if (address < host::kEeSize) eeprom.ErasePage(address);
        return posted;
    }

    // The replies the scheduler thread would have posted, delivered now.
    void deliver() { replies.deliver(); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Sent& s : sent) out.push_back(s.what);
        return out;
    }

    host::MemoryEeprom eeprom;
    std::vector<Sent> sent;
    host::LinkConfig downloaded;
    bool posted = true;
    CConfigDlg* configDlg = nullptr;
    CEepromEditorDlg* editorDlg = nullptr;
    std::function<void()> onStop;  // runs when the board's tasks are stopped

private:
    void note(std::string what, ReplyTo owner = 0, std::uint32_t address = 0, std::uint32_t value = 0,
              std::vector<std::uint8_t> data = {})
    {
        sent.push_back(Sent{std::move(what), owner, address, value, std::move(data)});
    }

    ReplyQueue replies;
};

}  // namespace hostdlg::test
