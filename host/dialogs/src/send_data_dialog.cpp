/*
 * Lets the user type test data as hex or text and send it to a destination address, or purge a
 * queued packet. The data is kept in the state as Windows-1252 bytes, and OnDataChange keeps those
 * bytes and the byte count in step with the box on each edit. Switching the mode converts the kept
 * data and puts it back through the same path. Sending parses the kept data, while the destination
 * is read from its box. The file also supplies MoveOnScreen, which places a dialog inside the
 * visible screen area.
 */
#include "hostdlg/send_data_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

#include "boxes.h"
#include "host/config_dialog.h"
#include "kx/linkconfig/cp1252.h"

namespace hostdlg {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The data text is bytes, one a character, on the Windows-1252 code page.
QString FromBytes(const std::string& s) { return Q(kx::linkconfig::Utf8FromCp1252(s)); }
// Empty when a character has no byte on that code page; OnDataChange uses this to refuse the edit.
std::optional<std::string> Bytes(const QString& s) { return kx::linkconfig::Cp1252FromUtf8(s.toStdString()); }
}  // namespace

void MoveOnScreen(QWidget* dialog, int x, int y)
{
    // The size must be settled first, as the limits below are worked out from it.
    dialog->adjustSize();
    QScreen* screen = dialog->screen();
    if (!screen) {
        dialog->move(x, y);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = dialog->frameGeometry().size();
    // QRect's right edge is left + width - 1, hence the + 1. On a screen from 0 to 1919 with a
    // dialog 400 wide, x = 1800 gives min(1800, 1520) = 1520. The outer max wins for a dialog
    // wider than the screen, so its left edge stays visible.
    const int left = std::max(area.left(), std::min(area.left() + x, area.right() + 1 - size.width()));
    const int top = std::max(area.top(), std::min(area.top() + y, area.bottom() + 1 - size.height()));
    dialog->move(left, top);
}

CSendDataDlg::CSendDataDlg(const SendDataState& state, HostCommands& commands, QWidget* parent)
    : CToolTipDlg(parent), state_(state), commands_(commands)
{
    setWindowTitle(QStringLiteral("Send Test Data"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Transmit Data"), this);
    auto* grid = new QGridLayout(group);
    destination_ = new QLineEdit(this);
    setControlId(destination_, 1005);
    data_ = new QLineEdit(this);
    setControlId(data_, 1006);
    hex_ = new QRadioButton(QStringLiteral("Hex"), group);
    setControlId(hex_, 1021);
    text_ = new QRadioButton(QStringLiteral("Ascii"), group);
    setControlId(text_, 1022);
    ack_ = new QCheckBox(QStringLiteral("Acknowledged Tx"), this);
    setControlId(ack_, 1007);
    transmit_ = new QPushButton(QStringLiteral("Transmit"), this);
    setControlId(transmit_, 1008);
    purge_ = new QPushButton(QStringLiteral("Purge Queued Packet"), this);
    setControlId(purge_, 1024);
    count_ = new QLabel(QStringLiteral("(0 bytes)"), this);
    setControlId(count_, 1023);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    grid->addWidget(new QLabel(QStringLiteral("Destination address"), this), 0, 0);
    grid->addWidget(destination_, 0, 1);
    grid->addWidget(ack_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 0);
    grid->addWidget(data_, 1, 1, 1, 3);
    grid->addWidget(hex_, 2, 1);
    grid->addWidget(text_, 2, 2);
    grid->addWidget(count_, 2, 3);
    top->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(transmit_);
    buttons->addWidget(purge_);
    top->addLayout(buttons);
    data_->setMinimumWidth(360);

    // Only a valid destination reaches the state, in its rewritten form. An invalid one keeps the
    // previous state and gets the focus back.
    onFocusLeave(destination_, [this] {
        const host::DestinationResult r = host::LeaveDestination(destination_->text().toStdString());
        if (r.valid) {
            destination_->setText(Q(r.text));
            state_.destination = r.text;
        } else {
            returnFocus(destination_);
        }
    });
    connect(data_, &QLineEdit::textChanged, this, &CSendDataDlg::OnDataChange);
    // Connected to clicked, which setChecked does not emit. Selecting the initial mode at the end
    // of the constructor therefore does not run a conversion on the data.
    connect(hex_, &QRadioButton::clicked, this, [this] { OnMode(host::kHexMode); });
    connect(text_, &QRadioButton::clicked, this, [this] { OnMode(host::kTextMode); });
    connect(ack_, &QCheckBox::clicked, this, [this](bool on) { state_.acknowledge = on; });
    connect(transmit_, &QPushButton::clicked, this, &CSendDataDlg::OnTransmit);
    connect(purge_, &QPushButton::clicked, this, &CSendDataDlg::OnPurge);

    MoveOnScreen(this, 50, 0);
    enableToolTips();
    destination_->setText(Q(state_.destination));
    data_->setText(FromBytes(state_.data));
    // Needed when the starting data is empty: setting an empty text on an empty box emits no
    // textChanged, and the count would not be worked out for the current mode.
    OnDataChange();
    (state_.mode == host::kHexMode ? hex_ : text_)->setChecked(true);
    ack_->setChecked(state_.acknowledge);
}

// Runs on each change of the data box, whether typed or set by code, and stores the text as bytes
// before recounting them.
void CSendDataDlg::OnDataChange()
{
    std::optional<std::string> bytes = Bytes(data_->text());
    if (!bytes) {
        // A character without a byte would go out as some other byte: the
        // text goes back to what it was.
        ShowHostMessage(host::ErrorMessage(kDataCodePageMessage));
        // Setting the text emits textChanged, so this method runs again for the restored text
        // before returning here. The refused text never reaches the state.
        data_->setText(FromBytes(state_.data));
        return;
    }
    state_.data = std::move(*bytes);
    count_->setText(Q(host::ByteCountText(state_.mode, state_.data)));
}

void CSendDataDlg::OnMode(int mode)
{
    // The conversion needs both the old and the new mode, so it has to happen before the state is
    // changed.
    const std::string converted = host::ConvertTestData(state_.data, state_.mode, mode);
    // Must be set before the box is, because setText runs OnDataChange, which counts bytes by the
    // current mode.
    state_.mode = mode;
    data_->setText(FromBytes(converted));
    OnDataChange();  // also when the text came out the same: the count follows the mode
}

// Parses the kept data by the current mode, with kMaxTestData passed as the limit, and posts it
// with the acknowledge choice. The try block covers the building of the byte buffer as well as the
// command itself.
void CSendDataDlg::OnTransmit()
{
    try {
        const std::uint8_t destination = host::DestinationAddress(destination_->text().toStdString());
        const std::vector<std::uint8_t> bytes =
            host::ParseTestData(state_.mode, state_.data, host::kMaxTestData);
        commands_.sendTestData(replyTo(), destination, ack_->isChecked(), bytes);
    } catch (const std::bad_alloc&) {
        ShowNoMemory("Couldn't allocate memory for transmit data buffer");
    }
}

// Only the destination matters here, read from the box at the time of the click; the data and mode
// play no part.
void CSendDataDlg::OnPurge()
{
    try {
        commands_.purgePacket(replyTo(), host::DestinationAddress(destination_->text().toStdString()));
    } catch (const std::bad_alloc&) {
        ShowNoMemory(host::kNoParamMemory);
    }
}

}  // namespace hostdlg
