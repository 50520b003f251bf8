// CHostDlg: the main dialog "KXR88xxHost". It starts the link and the
// scheduler thread, shows the log, hands commands to the scheduler thread and
// runs the shutdown. Work on the board happens in hostapp::HostRuntime; this
// window shows what comes back.
#pragma once

#include <QDialog>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "hostapp/link.h"
#include "hostapp/messages.h"
#include "hostapp/runtime.h"
#include "hostapp/state.h"
#include "kx/forms/filedialog.h"

class QLabel;
class QPushButton;

namespace hostui {

class CInfoBox;
class CHostDlg;

// The dialogs the main dialog opens; each reads and writes the main
// dialog's state. Tests put recorders in their place.
struct HostDialogs {
    std::function<void(CHostDlg&)> editConfiguration;  // button 1004
    std::function<void(CHostDlg&)> eepromEditor;       // button 1094
    std::function<void(CHostDlg&)> packetErrorRate;    // button 1455
    std::function<void(CHostDlg&)> sendTestData;       // button 1463
};

// The link configuration, EEPROM editor, packet error rate and send-test-data
// dialogs, opened modally over the main dialog.
HostDialogs hostDialogs();

class CHostDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of the main dialog.
    enum ControlId {
        IDC_CLOSE = 2,
        IDC_EDIT_CONFIG = 1004,
        IDC_LOG_WINDOW = 1010,
        IDC_LOG_BUTTON = 1011,
        IDC_LOG_STATUS = 1013,
        IDC_READ_DUTY_CYCLE = 1069,
        IDC_RESET_TARGET = 1072,
        IDC_EEPROM_EDITOR = 1094,
        IDC_USER_GUIDE = 1453,
        IDC_PACKET_ERROR_RATE = 1455,
        IDC_SEND_TEST_DATA = 1463,
    };

    static constexpr const char* kUserGuide = "Velmora_v2_ug.pdf";

    explicit CHostDlg(hostapp::HostLink& link, QWidget* parent = nullptr);
    // Closes the link again and waits for a scheduler thread still running.
    ~CHostDlg() override;

    // The main dialog of the process, for the other dialogs.
    static CHostDlg* instance();

    // Start-up; false when the link could not be opened (the library has
    // said why): the dialog then ends without being shown.
    bool OnInitDialog();

    // Queues a command for the scheduler thread; false after a box when
    // there is no scheduler thread.
    bool PostCommand(hostapp::HostCommand command);
    // A log line from any thread (text in Windows-1252).
    void PostLogLine(int kind, std::string_view text);

    // Replies of the scheduler thread to a dialog that asked: a dialog
    // registers while it is open and puts its id into its commands. A reply
    // for an id no longer registered is dropped.
    hostapp::ReplyTo addReplyReceiver(std::function<void(const hostapp::HostReport&)> receiver);
    void removeReplyReceiver(hostapp::ReplyTo id);
    // Runs after each counted test packet (the PER dialog follows the count).
    void setPerListener(std::function<void()> listener) { perListener_ = std::move(listener); }

    hostapp::HostState& state() { return state_; }
    hostapp::HostRuntime& runtime() { return *runtime_; }
    CInfoBox& logWindow() { return *log_; }
    QLabel& logStatus() { return *logStatus_; }
    QPushButton* button(int id) const;
    bool isLogging() const { return logging_; }
    QString logPath() const { return logPath_; }

    // Services that tests replace.
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
    void setDocumentOpener(std::function<void(const QString&)> open) { openDocument_ = std::move(open); }
    void setDialogs(HostDialogs dialogs) { dialogs_ = std::move(dialogs); }
    kx::forms::CommonDialog& logFileDialog() { return logFileDialog_; }
    // The configuration dialog's Load and Save; it keeps the last file between showings.
    kx::forms::CommonDialog& configFileDialog() { return configFileDialog_; }

    // Handlers.
    void OnCancel();
    void OnEditConfiguration();
    void OnLogToFile();
    void OnReadDutyCycle();
    void OnResetTarget();
    void OnEepromEditor();
    void OnUserGuide();
    void OnPacketErrorRate();
    void OnSendTestData();
    void OnAbout();

protected:
    // Escape and the window's close box lead to OnCancel.
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Sink;

    void handleReport(hostapp::HostReport& report);
    void OnLogLine(const hostapp::LogEntry& entry);
    void OnPerPacket(const hostapp::PerPacket& packet);
    void showLogState();
    static void waitForScheduler(std::chrono::milliseconds timeout, const std::function<bool()>& finished);

    hostapp::HostState state_;
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<hostapp::HostRuntime> runtime_;

    CInfoBox* log_ = nullptr;
    QLabel* logStatus_ = nullptr;
    std::map<int, QPushButton*> buttons_;

    bool logging_ = false;
    QString logPath_;
    kx::forms::CommonDialog logFileDialog_;
    kx::forms::CommonDialog configFileDialog_;
    bool shuttingDown_ = false;

    std::map<hostapp::ReplyTo, std::function<void(const hostapp::HostReport&)>> receivers_;
    hostapp::ReplyTo nextReplyTo_ = 1;
    std::function<void()> perListener_;

    std::function<std::time_t()> clock_;
    std::function<void(const QString&)> openDocument_;
    HostDialogs dialogs_;
};

// The About box.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

// The program icon.
QIcon programIcon();

}  // namespace hostui
