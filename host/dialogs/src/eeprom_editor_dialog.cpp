/*
 * Builds a small form for reading, writing and erasing words of the target's EEPROM. Leaving a box
 * parses its text, updates the kept state and rewrites the box in a uniform form. The buttons read
 * the boxes afresh when clicked and post a command through HostCommands; a word to be shown is
 * delivered later through eepromWord.
 */
#include "hostdlg/eeprom_editor_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

#include <new>

#include "boxes.h"
#include "host/config_dialog.h"
#include "kx/linkconfig/scan.h"
#include "host/test_data.h"
#include "hostdlg/send_data_dialog.h"

namespace hostdlg {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

CEepromEditorDlg::CEepromEditorDlg(const EepromEditorState& state, HostCommands& commands,
                                   QWidget* parent)
    : CToolTipDlg(parent), state_(state), commands_(commands)
{
    setWindowTitle(QStringLiteral("Target EEPROM Editor"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    address_ = new QLineEdit(this);
    setControlId(address_, 1088);
    data_ = new QLineEdit(this);
    setControlId(data_, 1089);
    form->addRow(QStringLiteral("Byte Address"), address_);
    form->addRow(QStringLiteral("Data Word"), data_);
    top->addLayout(form);
    auto* grid = new QGridLayout;
    const std::pair<int, const char*> buttons[] = {
        {1090, "Read Word"}, {1091, "Write Word"}, {1092, "Erase Word"}, {1093, "Erase All"}};
    int n = 0;
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        setControlId(b, id);
        // Fills the grid two to a row: the third button has n = 2 and lands in row 1, column 0.
        grid->addWidget(b, n / 2, n % 2);
        ++n;
    }
    top->addLayout(grid);

    // The parsed address is stored even when it is not valid. In that case the typed text stays
    // and the focus goes back, so the user can correct it.
    onFocusLeave(address_, [this] {
        const host::EepromAddressResult r = host::LeaveEepromAddress(address_->text().toStdString());
        state_.address = r.address;
        if (r.valid)
            address_->setText(Q(r.text));
        else
            returnFocus(address_);
    });
    onFocusLeave(data_, [this] {
        state_.word = host::ParseDataWord(data_->text().toStdString());
        data_->setText(Q(kx::linkconfig::HexText(state_.word, 8)));
    });
    // Taken from the box at the time of the click, not from the kept state, so the command uses
    // what is on screen.
    auto address = [this] { return host::EepromCommandAddress(address_->text().toStdString()); };
    // Wraps a command so that running out of memory ends in a message instead of an exception
    // escaping through Qt's signal delivery. Other exceptions are not caught.
    auto guarded = [](auto post) {
        return [post] {
            try {
                post();
            } catch (const std::bad_alloc&) {
                ShowNoMemory(host::kNoParamMemory);
            }
        };
    };
    connect(button(1090), &QPushButton::clicked, this,
            guarded([this, address] { commands_.readEepromWord(replyTo(), address()); }));
    // Writing and erasing all pass no reply target, unlike reading and erasing a word.
    connect(button(1091), &QPushButton::clicked, this, guarded([this, address] {
                commands_.writeEepromWord(address(), host::ParseDataWord(data_->text().toStdString()));
            }));
    connect(button(1092), &QPushButton::clicked, this,
            guarded([this, address] { commands_.eraseEepromWord(replyTo(), address()); }));
    connect(button(1093), &QPushButton::clicked, this,
            guarded([this] { commands_.eraseEepromAll(); }));

    MoveOnScreen(this, 600, 300);
    enableToolTips();
    address_->setText(Q(kx::linkconfig::HexText(state_.address, 4)));
    data_->setText(Q(kx::linkconfig::HexText(state_.word, 8)));
}

// Gives null if the control is not a push button, so the connections above must come after the
// loop that creates the buttons and sets their ids.
QPushButton* CEepromEditorDlg::button(int id) const { return qobject_cast<QPushButton*>(control(id)); }

// Overwrites both the kept word and the data box, so a value being typed there is lost.
void CEepromEditorDlg::eepromWord(std::uint32_t word)
{
    state_.word = word;
    data_->setText(Q(kx::linkconfig::HexText(word, 8)));
}

}  // namespace hostdlg
