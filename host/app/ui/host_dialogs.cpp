// The host's dialogs plugged into the main dialog: each button opens its
// dialog on the main dialog's state, the dialog's board commands become
// commands for the scheduler thread, and their replies come back to the
// dialog that asked while it is open.
#include <memory>
#include <variant>

#include "host_dlg.h"
#include "hostapp/log.h"
#include "hostdlg/config_dialog.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "hostdlg/per_dialog.h"
#include "hostdlg/send_data_dialog.h"

namespace hostui {
namespace {

// The dialogs' board commands as the main dialog's commands to the scheduler
// thread; replies carry the id the dialog's receiver was registered under.
class DialogCommands : public hostdlg::HostCommands {
public:
    DialogCommands(CHostDlg& main, hostapp::ReplyTo id) : main_(main), id_(id) {}

    // Queued like every other remote call, so it runs ahead of the EEPROM
    // commands that follow it instead of colliding with a task in progress.
    void stopTargetTasks() override { main_.PostCommand(hostapp::InitialiseTarget{}); }
    bool downloadConfig(hostdlg::ReplyTo, const host::LinkConfig& c) override
    {
        return main_.PostCommand(hostapp::DownloadConfig{id_, c});
    }
    bool readBackConfig(hostdlg::ReplyTo) override { return main_.PostCommand(hostapp::ReadConfig{id_}); }
    bool writeDemoSelect(std::uint32_t w) override { return main_.PostCommand(hostapp::WriteDemoSelect{w}); }
    bool eraseEepromAll() override { return main_.PostCommand(hostapp::EraseEepromAll{}); }
    bool sendTestData(hostdlg::ReplyTo, std::uint8_t d, bool ack, const std::vector<std::uint8_t>& data) override
    {
        return main_.PostCommand(hostapp::TxPacketParams{id_, d, ack ? 1u : 0u, data});
    }
    bool purgePacket(hostdlg::ReplyTo, std::uint8_t a) override
    {
        return main_.PostCommand(hostapp::PurgeParams{id_, a});
    }
    bool readEepromWord(hostdlg::ReplyTo, std::uint16_t a) override
    {
        return main_.PostCommand(hostapp::ReadEepromWord{id_, a});
    }
    bool writeEepromWord(std::uint16_t a, std::uint32_t w) override
    {
        return main_.PostCommand(hostapp::WriteEepromWord{a, w});
    }
    bool eraseEepromWord(hostdlg::ReplyTo, std::uint16_t a) override
    {
        return main_.PostCommand(hostapp::EraseEepromPage{id_, a});
    }

private:
    CHostDlg& main_;
    hostapp::ReplyTo id_;
};

// Registers a receiver for the dialog's replies while it is open.
template <class Dlg, class OnReport>
struct Receiver {
    Receiver(CHostDlg& host, OnReport on) : main(host)
    {
        id = main.addReplyReceiver([this, on](const hostapp::HostReport& r) {
            if (dlg) on(*dlg, r);
        });
    }
    ~Receiver() { main.removeReplyReceiver(id); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    CHostDlg& main;
    hostapp::ReplyTo id = hostapp::kNoReply;
    Dlg* dlg = nullptr;
};

}  // namespace

HostDialogs hostDialogs()
{
    HostDialogs d;
    d.editConfiguration = [](CHostDlg& main) {
        hostapp::HostState& s = main.state();
        auto on = [](hostdlg::CConfigDlg& dlg, const hostapp::HostReport& r) {
            if (auto* back = std::get_if<hostapp::ConfigReadBack>(&r)) dlg.configReadBack(back->config);
        };
        Receiver<hostdlg::CConfigDlg, decltype(on)> receiver(main, on);
        DialogCommands commands(main, receiver.id);
        hostdlg::CConfigDlg dlg(s.config, s.configName, s.configPath, commands, main.configFileDialog(), &main);
        receiver.dlg = &dlg;
        if (dlg.exec() == QDialog::Accepted) {
            s.config = dlg.record();
            s.configName = dlg.name();
            s.configPath = dlg.path();
        }
        receiver.dlg = nullptr;
    };
    d.eepromEditor = [](CHostDlg& main) {
        hostapp::HostState& s = main.state();
        auto on = [](hostdlg::CEepromEditorDlg& dlg, const hostapp::HostReport& r) {
            if (auto* word = std::get_if<hostapp::EepromWordRead>(&r)) dlg.eepromWord(word->word);
        };
        Receiver<hostdlg::CEepromEditorDlg, decltype(on)> receiver(main, on);
        DialogCommands commands(main, receiver.id);
        hostdlg::CEepromEditorDlg dlg({s.editorAddress, s.editorWord}, commands, &main);
        receiver.dlg = &dlg;
        dlg.exec();
        receiver.dlg = nullptr;
        s.editorAddress = dlg.state().address;
        s.editorWord = dlg.state().word;
    };
    d.packetErrorRate = [](CHostDlg& main) {
        hostapp::HostState& s = main.state();
        hostdlg::CPerDlg dlg(
            s.per,
            [&main, &s](const host::PerCounters& c, const std::string& line) {
                s.per.lost = c.lost;
                s.per.last = c.last;
                main.PostLogLine(hostapp::LogPlain, line);
            },
            &main);
        main.setPerListener([&dlg, &s] { dlg.showCounters(s.per); });
        dlg.exec();
        main.setPerListener(nullptr);
    };
    d.sendTestData = [](CHostDlg& main) {
        hostapp::HostState& s = main.state();
        DialogCommands commands(main, hostapp::kNoReply);
        hostdlg::CSendDataDlg dlg({s.sendText, s.sendDestination, s.sendAcknowledge != 0, s.sendMode},
                                  commands, &main);
        dlg.exec();
        s.sendText = dlg.state().data;
        s.sendDestination = dlg.state().destination;
        s.sendAcknowledge = dlg.state().acknowledge ? 1 : 0;
        s.sendMode = dlg.state().mode;
    };
    return d;
}

}  // namespace hostui
