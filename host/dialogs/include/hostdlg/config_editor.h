// The link configuration dialog without its window: what the dialog holds,
// how its boxes are taken into the record (in the dialog's order, with the
// range checks and their messages) and shown again, and what each control's
// event does. The window reads its boxes into BoxTexts, calls an event,
// shows the outcome's messages and boxes and puts the focus where it says.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/config_dialog.h"
#include "host/link_config.h"
#include "host/message.h"

namespace hostdlg {

// Control ids of the configuration dialog.
namespace cfg {
inline constexpr int kStatus = 1001;
inline constexpr int kName = 1019;
inline constexpr int kDemoSelect = 1450;
inline constexpr int kRxRegBase = 1100;  // + n for receive register n
inline constexpr int kTxR0 = 1200;
inline constexpr int kRfFreq = 1037;
inline constexpr int kXtal = 1031;
inline constexpr int kRdiv = 1032;
inline constexpr int kPaLevel = 1066;
inline constexpr int kModulation = 1470;
inline constexpr int kBaudRate = 1020;
inline constexpr int kDeviation = 1076;
inline constexpr int kDemodulator = 1077;
inline constexpr int kIfBandwidth = 1078;
inline constexpr int kTurnaround = 1040;
inline constexpr int kRssi = 1044;
inline constexpr int kCcaNumMeas = 1041;
inline constexpr int kCcaMeasSpacing = 1043;
inline constexpr int kPreambleByte = 1033;
inline constexpr int kPreambleLength = 1038;
inline constexpr int kSyncWord = 1039;
inline constexpr int kSyncWordLength = 1053;
inline constexpr int kMaxCpuSleep = 1467;
inline constexpr int kHwTxClk = 1070;
inline constexpr int kSwPaRamp = 1080;
inline constexpr int kAfc = 1079;
inline constexpr int kUnitAddress = 1034;
inline constexpr int kBsAddress = 1035;
inline constexpr int kUnitIsBs = 1057;
inline constexpr int kMaxAddress = 1036;
inline constexpr int kMaxPayload = 1046;
inline constexpr int kNumBsTxBuffers = 1047;
inline constexpr int kUseCca = 1042;
inline constexpr int kMaxRetries = 1054;
inline constexpr int kRepeatCca = 1055;
inline constexpr int kMaxCcaAttempts = 1049;
inline constexpr int kBackoffMin = 1050;
inline constexpr int kBackoffRange = 1051;
inline constexpr int kHoppingMode = 1452;
inline constexpr int kHopSpacing = 1045;
inline constexpr int kHoppingCode = 1058;
inline constexpr int kBeaconSpacing = 1060;
inline constexpr int kEpResync = 1059;
inline constexpr int kBeaconCorrection = 1061;
inline constexpr int kPerLength = 1465;
inline constexpr int kChipBase = 1400;  // + chip type: 1401, 1402, 1403, 1405
inline constexpr int kLoad = 1018;
inline constexpr int kSave = 1015;
inline constexpr int kDownload = 1048;
inline constexpr int kDemoWrite = 1451;
inline constexpr int kReadBack = 1087;
}  // namespace cfg

// A name with a character the link configuration file cannot hold.
inline constexpr const char* kNameCodePageMessage =
    "The configuration name can only hold characters of the Windows-1252 (Western European) code page.";

// What the window's boxes hold (texts in UTF-8) and check states, by control id.
struct BoxTexts {
    std::map<int, std::string> text;
    std::map<int, bool> check;

    std::string textOf(int id) const;
    bool checkOf(int id) const;
};

// What the dialog holds besides its controls.
struct ConfigMembers {
    host::LinkConfig record;
    std::string name;  // the file's bytes (Windows-1252)
    std::string path;
    std::string status;
    std::array<std::string, 16> reg_text;  // texts of the receive register boxes
    std::string tx_r0_text;
    std::string sync_text;
    std::string preamble_text;
    host::ConfigDialogNumbers numbers;  // the RSSI and PER boxes' integers
    host::DerivedFields derived;  // modulation, demodulator, deviation, IF bandwidth, AFC check
};

// The lists and option buttons that showing a record sets directly.
struct ListShow {
    host::DemoSelectShow demo;  // index -1: the list stays
    int hopping_index = -1;
    int chip_button = 0;  // 1401-1405, 0 none
};

// What an event asks the window to do, in this order: show the messages, refill
// the boxes, set the lists, put the focus into a box (its text selected).
struct Outcome {
    std::vector<host::Message> messages;
    bool show = false;
    std::optional<ListShow> lists;
    int focus = 0;
    bool ok = true;  // false: the event stopped (a refused entry or a box out of range)
};

class ConfigEditor {
public:
    // The dialog opened on a copy of the main dialog's record, name and path.
    ConfigEditor(const host::LinkConfig& record, std::string name, std::string path);

    const ConfigMembers& members() const { return m_; }
    // The boxes as the members show them.
    BoxTexts boxes() const;
    // The lists as the record shows them (the dialog's opening).
    const ListShow& initialLists() const { return initialLists_; }
    std::vector<std::string> demoItems() const { return demoItems_; }

    // Takes the boxes into the members in the dialog's order. All or nothing:
    // at the first box out of its range or not a number the members stay as
    // they were (a half-taken record is never used) and the outcome names the
    // box and the message.
    Outcome takeBoxes(const BoxTexts& boxes);

    // Events.
    Outcome leaveRegister(int id, const BoxTexts& boxes);  // 1100-1106, 1109-1113, 1200
    Outcome leaveSyncWord(const BoxTexts& boxes);
    Outcome leavePreambleByte(const BoxTexts& boxes);
    Outcome leaveSyncWordLength(const BoxTexts& boxes);
    Outcome leaveBeaconTiming(const BoxTexts& boxes);  // preamble length, turnaround
    Outcome leaveRfFrequency(const BoxTexts& boxes);
    Outcome leavePaLevel(const BoxTexts& boxes);
    Outcome leaveRssi(const BoxTexts& boxes);
    Outcome leavePerLength(const BoxTexts& boxes);
    Outcome clickAfc(const BoxTexts& boxes);
    Outcome clickChipType(int id, const BoxTexts& boxes);
    Outcome demoSelect(const BoxTexts& boxes);  // confirmed or left
    void hoppingMode(int index);
    Outcome ok(const BoxTexts& boxes);

    // Load: the chosen path, or nothing when the file dialog was cancelled.
    Outcome load(const std::optional<std::string>& path);
    // Save: the take comes first, then the file dialog.
    Outcome saveTake(const BoxTexts& boxes) { return takeBoxes(boxes); }
    Outcome save(const std::optional<std::string>& path);

    // The EEPROM buttons' questions after the take; the record to send is members().record.
    struct Download {
        Outcome outcome;
        host::DownloadChoice choice;
    };
    // stopTasks runs as soon as the stop question is answered Yes, before the
    // erase question.
    Download download(const BoxTexts& boxes, const host::AskFunction& ask,
                      const std::function<void()>& stopTasks = {});
    struct DemoWrite {
        Outcome outcome;
        bool proceed = false;
    };
    DemoWrite demoWrite(const BoxTexts& boxes, const host::AskFunction& ask);
    // A read-back arrived.
    Outcome readBackResult(const host::LinkConfig& record);

private:
    ListShow showLinkConfig();
    ListShow currentLists();
    void updateDerived();
    Outcome syncWordAlgorithm(Outcome out);
    void showRegister(int n);
    void showSyncWord();

    ConfigMembers m_;
    std::vector<std::string> demoItems_;
    ListShow initialLists_;
};

}  // namespace hostdlg
