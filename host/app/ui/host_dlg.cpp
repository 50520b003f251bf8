/*
 * Builds the main window and joins the flows that pass through it. Button handlers post commands
 * to the runtime or open one of the dialogs in dialogs_. Reports come back through Sink, which
 * queues them to the window's thread, where handleReport passes them to the log, the packet
 * counter or the dialog that asked. state_ and receivers_ have no lock, so they belong to the
 * window's thread. OnInitDialog has to start the runtime before commands are posted, and a close
 * request goes through OnCancel, with the dialog ending when ShutdownDone arrives.
 */
#include "host_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

#include "host/per.h"
#include "hostapp/log.h"
#include "hostdlg/tooltip_dialog.h"
#include "info_box.h"
#include "kx/forms/fonts.h"
#include "kx/forms/messages.h"
#include "text.h"

namespace hostui {

using hostapp::HostReport;
using hostapp::LogEntry;

namespace {

// Atomic so that instance() can be called from another thread; the plain pointer it returns does
// not keep the window alive.
std::atomic<CHostDlg*> g_mainDialog{nullptr};

constexpr const char* kLogFileFilter = "Log Files (*.log)|*.log|All Files (*.*)|*.*||";

// A relative name is resolved against the current working directory, not the program's own folder.
void openWithDesktop(const QString& name)
{
    // The shell's result is of no interest: a missing guide says nothing.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(name)));
}

QPixmap banner()
{
    QPixmap pix(180, 40);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = kx::forms::sansSerifFont(20);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x4e, 0x8c));
    p.drawText(pix.rect(), Qt::AlignLeft | Qt::AlignVCenter, "Velmora");
    return pix;
}

}  // namespace

QIcon programIcon()
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 2));
    p.drawLine(16, 14, 16, 30);
    p.drawLine(10, 30, 22, 30);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawEllipse(QPointF(16, 12), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    for (int r : {6, 11}) {
        // Arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock:
        // start 30 and span 120 cover 30 to 150 degrees, an arch above the dot. For r = 6 the box
        // starts at (10, 6) and is 12 by 12, so its centre is the dot's, (16, 12).
        p.drawArc(QRectF(16 - r, 12 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    return QIcon(pix);
}

// Hands reports from any thread to the dialog's thread, in the order posted.
class CHostDlg::Sink : public hostapp::ReportSink {
public:
    explicit Sink(CHostDlg* dialog) : dialog_(dialog) {}

    void post(HostReport report) override
    {
        // Held while the event is queued, so detach() cannot return with a post still using the
        // pointer. The queued connection only stores the event, so handleReport does not run under
        // this lock, even when the poster is on the window's own thread.
        std::lock_guard lock(mutex_);
        if (!dialog_) return;
        CHostDlg* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog, [dialog, report = std::move(report)]() mutable { dialog->handleReport(report); },
            Qt::QueuedConnection);
    }

    // Once this returns, further posts are dropped without notice. Events already queued are
    // discarded by Qt when the dialog is destroyed.
    void detach()
    {
        std::lock_guard lock(mutex_);
        dialog_ = nullptr;
    }

private:
    std::mutex mutex_;
    CHostDlg* dialog_;
};

// The class declares sink_ before runtime_ because the runtime is built from *sink_, and members
// are initialised in declaration order. The clock, document opener and dialogs set here are
// defaults that the setters can replace.
CHostDlg::CHostDlg(hostapp::HostLink& link, QWidget* parent)
    : QDialog(parent),
      sink_(std::make_unique<Sink>(this)),
      runtime_(std::make_unique<hostapp::HostRuntime>(link, *sink_)),
      clock_([] { return std::time(nullptr); }),
      openDocument_(&openWithDesktop),
      dialogs_(hostDialogs())
{
    g_mainDialog.store(this);
    setObjectName("CHostDlg");
    setWindowTitle("KXR88xxHost");
    setWindowIcon(programIcon());

    // The id becomes the object name (IDC_CLOSE gives "button2"), the control id and the key in
    // buttons_. The connect calls below look buttons up by that key, so a button has to be made
    // before it is connected.
    auto makeButton = [this](int id, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString("button%1").arg(id));
        hostdlg::setControlId(b, id);
        // Enter presses no button the user did not choose.
        b->setAutoDefault(false);
        buttons_[id] = b;
        return b;
    };

    log_ = new CInfoBox(this);
    log_->setObjectName("edit1010");
    hostdlg::setControlId(log_, IDC_LOG_WINDOW);
    log_->setFont(kx::forms::fixedPitchFont(10));
    log_->setMinimumSize(560, 380);

    auto* picture = new QLabel(this);
    picture->setPixmap(banner());
    auto* caption = new QLabel("Log Window.", this);
    logStatus_ = new QLabel("No log file", this);
    logStatus_->setObjectName("static1013");
    hostdlg::setControlId(logStatus_, IDC_LOG_STATUS);
    logStatus_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A file name is shown as it is, never read as markup.
    logStatus_->setTextFormat(Qt::PlainText);
    logStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* left = new QVBoxLayout;
    left->addWidget(picture);
    left->addWidget(log_, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(caption);
    statusRow->addWidget(logStatus_, 1);
    statusRow->addWidget(makeButton(IDC_LOG_BUTTON, "Log to file..."));
    left->addLayout(statusRow);

    auto* right = new QVBoxLayout;
    right->addWidget(makeButton(IDC_EDIT_CONFIG, "Edit Velmora\nConfiguration..."));
    right->addSpacing(12);
    right->addWidget(makeButton(IDC_SEND_TEST_DATA, "Send Test Data"));
    right->addWidget(makeButton(IDC_PACKET_ERROR_RATE, "Packet Error Rate..."));
    right->addWidget(makeButton(IDC_EEPROM_EDITOR, "EEPROM Editor"));
    right->addSpacing(12);
    right->addWidget(makeButton(IDC_READ_DUTY_CYCLE, "Read Tx Duty Cycle"));
    right->addWidget(makeButton(IDC_RESET_TARGET, "Reset Target"));
    right->addStretch(1);
    right->addWidget(makeButton(IDC_USER_GUIDE, "?  User Guide"));
    right->addWidget(makeButton(IDC_CLOSE, "Close"));

    // The stretch on the left column gives spare width to the log, not to the buttons.
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    connect(button(IDC_EDIT_CONFIG), &QPushButton::clicked, this, &CHostDlg::OnEditConfiguration);
    connect(button(IDC_LOG_BUTTON), &QPushButton::clicked, this, &CHostDlg::OnLogToFile);
    connect(button(IDC_READ_DUTY_CYCLE), &QPushButton::clicked, this, &CHostDlg::OnReadDutyCycle);
    connect(button(IDC_RESET_TARGET), &QPushButton::clicked, this, &CHostDlg::OnResetTarget);
    connect(button(IDC_EEPROM_EDITOR), &QPushButton::clicked, this, &CHostDlg::OnEepromEditor);
    connect(button(IDC_USER_GUIDE), &QPushButton::clicked, this, &CHostDlg::OnUserGuide);
    connect(button(IDC_PACKET_ERROR_RATE), &QPushButton::clicked, this, &CHostDlg::OnPacketErrorRate);
    connect(button(IDC_SEND_TEST_DATA), &QPushButton::clicked, this, &CHostDlg::OnSendTestData);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, &CHostDlg::OnCancel);

    // Each control explains itself in the help text of its id.
    hostdlg::enableToolTips(this);

    // Choosing an existing log file appends to it: the shared dialog asks no question about it.
    logFileDialog_.setDefaultSuffix("log");
    resize(1020, 620);
}

CHostDlg::~CHostDlg()
{
    // The window is going away: the link goes down (again) and a scheduler
    // thread that outlived the shutdown wait is waited for, never destroyed
    // while it runs.
    runtime_->finish(&CHostDlg::waitForScheduler);
    // The order matters: with the sink detached, a report posted while the runtime is torn down is
    // dropped instead of queued to a dying window, and the runtime goes while the sink it was
    // given still exists.
    sink_->detach();
    runtime_.reset();
    CHostDlg* self = this;
    // Clears the pointer only if it still names this window, so a dialog constructed later stays
    // registered. The local copy is needed because a failed exchange writes to its first argument.
    g_mainDialog.compare_exchange_strong(self, nullptr);
}

CHostDlg* CHostDlg::instance() { return g_mainDialog.load(); }

// Null for an id that has no button, such as IDC_LOG_WINDOW.
QPushButton* CHostDlg::button(int id) const
{
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Begins from a default state, so anything set through state() before this call is lost.
bool CHostDlg::OnInitDialog()
{
    state_ = hostapp::HostState{};
    logging_ = false;
    return runtime_->start(this);
}

// With a scheduler thread present the result is the runtime's own, so false can also come back
// without a box from here.
bool CHostDlg::PostCommand(hostapp::HostCommand command)
{
    if (!runtime_->hasSchedulerThread()) {
        kx::forms::showMessage("RPC failed to initialise, please shut down the program and try again.",
                               kx::forms::Icon::Stop, "Error");
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool posted = runtime_->postCommand(std::move(command));
    QApplication::restoreOverrideCursor();
    return posted;
}

void CHostDlg::PostLogLine(int kind, std::string_view text) { runtime_->postLogLine(kind, text); }

// Ids count up from 1 and are not reused after a removal, so a late reply to a closed dialog
// cannot reach one opened after it.
hostapp::ReplyTo CHostDlg::addReplyReceiver(std::function<void(const HostReport&)> receiver)
{
    const hostapp::ReplyTo id = nextReplyTo_++;
    receivers_[id] = std::move(receiver);
    return id;
}

void CHostDlg::removeReplyReceiver(hostapp::ReplyTo id) { receivers_.erase(id); }

void CHostDlg::handleReport(HostReport& report)
{
    // A receiver must not remove its own registration while it runs, since that would destroy the
    // function being called.
    auto deliver = [this, &report](hostapp::ReplyTo owner) {
        const auto it = receivers_.find(owner);
        if (it != receivers_.end()) it->second(report);
    };
    // ShutdownDone calls QDialog::done directly: reject() leads to OnCancel, which returns at once
    // when shuttingDown_ is set and would leave the window open.
    if (auto* line = std::get_if<LogEntry>(&report))
        OnLogLine(*line);
    else if (auto* per = std::get_if<hostapp::PerPacket>(&report))
        OnPerPacket(*per);
    else if (auto* word = std::get_if<hostapp::EepromWordRead>(&report))
        deliver(word->owner);
    else if (auto* record = std::get_if<hostapp::ConfigReadBack>(&report))
        deliver(record->owner);
    else if (std::holds_alternative<hostapp::ShutdownDone>(report))
        QDialog::done(QDialog::Rejected);
}

// The time stamp is taken when the report is handled, not when the line was posted. A failed
// append is reported in the window only and leaves logging_ on, so the next line tries the file
// again.
void CHostDlg::OnLogLine(const LogEntry& entry)
{
    const std::string line =
        hostapp::formatLogLine(entry.kind, hostapp::logTimestamp(clock_()), entry.text);
    log_->AddLine(line);
    if (!logging_) return;
    if (auto failure = hostapp::appendLogFileLine(QFile::encodeName(logPath_).toStdString(), line))
        log_->AddLine(*failure);
}

// The listener runs last, so an open dialog reads the counters after this packet has been counted.
void CHostDlg::OnPerPacket(const hostapp::PerPacket& packet)
{
    for (const std::string& line : host::CountPerPacket(state_.per, packet.number, packet.length))
        PostLogLine(hostapp::LogPlain, line);
    if (perListener_) perListener_();
}

// One button both starts and stops logging. An empty path from the file dialog leaves logging off.
void CHostDlg::OnLogToFile()
{
    if (logging_) {
        logging_ = false;
    } else {
        logFileDialog_.setFilter(kLogFileFilter);
        logFileDialog_.setFilterIndex(1);
        logFileDialog_.setFileName("KXR88xxHost");
        QString path = logFileDialog_.showSave(this);
        if (!path.isEmpty()) {
            // "run" becomes "run.log", while "run.txt" is kept. The path is then made absolute, so
            // a later change of working directory does not move the log.
            if (QFileInfo(path).suffix().isEmpty()) path += ".log";
            logPath_ = QFileInfo(path).absoluteFilePath();
            // Set before the line is posted, so that "Started log file" is itself written to the
            // new file.
            logging_ = true;
            PostLogLine(hostapp::LogPlain, "Started log file " + toCp1252(logPath_));
        }
    }
    showLogState();
}

void CHostDlg::showLogState()
{
    if (logging_) {
        button(IDC_LOG_BUTTON)->setText("Stop Logging");
        logStatus_->setText("Log file: " + logPath_);
    } else {
        button(IDC_LOG_BUTTON)->setText("Log to file...");
        logStatus_->setText("Log to file stopped");
    }
}

void CHostDlg::OnReadDutyCycle() { PostCommand(hostapp::ReadDutyCycle{}); }
void CHostDlg::OnResetTarget() { PostCommand(hostapp::ResetTarget{}); }
void CHostDlg::OnUserGuide() { openDocument_(kUserGuide); }

// An empty entry in dialogs_ makes the button do nothing, as calling an empty std::function would
// throw. The other three dialog handlers follow the same rule.
void CHostDlg::OnEditConfiguration()
{
    if (dialogs_.editConfiguration) dialogs_.editConfiguration(*this);
}

void CHostDlg::OnEepromEditor()
{
    if (dialogs_.eepromEditor) dialogs_.eepromEditor(*this);
}

void CHostDlg::OnPacketErrorRate()
{
    if (dialogs_.packetErrorRate) dialogs_.packetErrorRate(*this);
}

void CHostDlg::OnSendTestData()
{
    if (dialogs_.sendTestData) dialogs_.sendTestData(*this);
}

// The base reject() is not called, so the window stays open until the shutdown has been reported
// done.
void CHostDlg::reject() { OnCancel(); }

void CHostDlg::OnCancel()
{
    // A second Close while the first waits for the scheduler thread does
    // nothing; the first ends the dialog.
    if (shuttingDown_) return;
    // Set before the call, because Close can be pressed again during the wait, and not cleared
    // afterwards.
    shuttingDown_ = true;
    runtime_->shutdown(&CHostDlg::waitForScheduler);
}

void CHostDlg::waitForScheduler(std::chrono::milliseconds timeout, const std::function<bool()>& finished)
{
    // Boxes the scheduler thread raises meanwhile are shown and answered here,
    // so neither thread waits for the other.
    kx::forms::waitServingMessages(finished, timeout);
}

void CHostDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction("&About KXR88xxHost...", this, &CHostDlg::OnAbout);
    menu.exec(event->globalPos());
}

void CHostDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CAboutDlg");
    setWindowTitle("About KXR88xxHost");
    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    auto* text = new QLabel("KXR88xxHost Version 1.0\nVelmora radio-link demonstration host", this);
    auto* ok = new QPushButton("OK", this);
    // Enter closes this box, unlike the main window, where the buttons have auto-default turned
    // off.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace hostui
