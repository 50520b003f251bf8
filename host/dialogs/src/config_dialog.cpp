/*
 * Builds the link configuration window and carries events between its controls and the
 * ConfigEditor, which holds the record and makes the decisions. A typical handler reads the boxes
 * into a BoxTexts, calls one editor event and passes the Outcome to apply(), which shows messages,
 * refills boxes, sets lists and places the focus. The chip type and hopping mode are not part of
 * BoxTexts; their own click handlers keep the editor up to date. Download and demo write send the
 * editor's record, and only after its take has succeeded. A read-back is answered later, through
 * configReadBack().
 */
#include "hostdlg/config_dialog.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <new>

#include "kx/forms/controls.h"

#include "boxes.h"
#include "host/config_dialog.h"

namespace hostdlg {

namespace {

// The control with this id, or null when the dialog has none.
template <class Map>
typename Map::mapped_type controlById(const Map& controls, int id)
{
    // Uses find() because the map is const and an unknown id must not add an entry. Callers such
    // as writeBoxes() and applyLists() rely on the null result to pass over ids that have no
    // control of that kind.
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CConfigDlg::CConfigDlg(const host::LinkConfig& record, const std::string& name,
                       const std::string& path, HostCommands& commands,
                       kx::forms::CommonDialog& files, QWidget* parent)
    : CToolTipDlg(parent), editor_(record, name, path), commands_(commands), files_(files)
{
    setWindowTitle(QStringLiteral("Velmora Configuration"));
    // The editor must exist by now, as build() fills the demo list from its demoItems(). The tips
    // come after build() because they are given to controls that already exist.
    build();
    enableToolTips();
    // The list was filled with the editor's items, which already hold a word
    // the opening record added.
    ListShow opening = editor_.initialLists();
    // Left true, applyLists() would add the same word to the list a second time.
    opening.demo.append = false;
    applyLists(opening);
    writeBoxes();
}

void CConfigDlg::build()
{
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);

    auto makeBox = [this](int id, bool read_only = false) {
        auto* e = new QLineEdit(this);
        setControlId(e, id);
        e->setReadOnly(read_only);
        if (read_only) {
            // A box that only shows a value looks like one, as the platform
            // draws a read-only edit control: on the dialog's own background.
            QPalette look = e->palette();
            look.setColor(QPalette::Base, look.color(QPalette::Window));
            e->setPalette(look);
        }
        // Wide enough for a register word or a 10-digit frequency.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0x00000000")) + 16);
        // An entry in this map is what makes readBoxes() and writeBoxes() cover a box, read-only
        // ones included. The handlers at the end of build() also look their boxes up here, so each
        // box has to be made before its handler is set.
        boxes_[id] = e;
        return e;
    };
    auto makeCheck = [this](int id, const char* text) {
        auto* c = new QCheckBox(QString::fromLatin1(text), this);
        setControlId(c, id);
        checks_[id] = c;
        return c;
    };
    auto makeButton = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        setControlId(b, id);
        buttons_[id] = b;
        return b;
    };
    auto row = [&](QFormLayout* form, const char* label, int id, bool read_only = false) {
        form->addRow(QString::fromLatin1(label), makeBox(id, read_only));
    };

    // Left column: name, demo select, registers, device type, buttons.
    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    auto* nameGroup = new QGroupBox(QStringLiteral("Configuration Name"), this);
    (new QVBoxLayout(nameGroup))->addWidget(makeBox(cfg::kName));
    left->addWidget(nameGroup);

    auto* demoGroup = new QGroupBox(QStringLiteral("Demo Select"), this);
    demoList_ = new QComboBox(this);
    demoList_->setEditable(true);
    // With Qt's default policy, Enter would add the typed text as a new item. ListShow selects
    // items by index, so the list may grow only through its append flag.
    demoList_->setInsertPolicy(QComboBox::NoInsert);
    // A word of the user's own is read as typed: Qt would otherwise complete
    // it to the first item that begins with it.
    demoList_->setCompleter(nullptr);
    setControlId(demoList_, cfg::kDemoSelect);
    {
        QStringList items;
        for (const std::string& item : editor_.demoItems()) items << Q(item);
        kx::forms::fillList(demoList_, items);
        // The edit field starts empty and stays so when the opening record gives index -1, since
        // applyLists() then leaves this list alone.
        demoList_->setEditText(QString());
    }
    (new QVBoxLayout(demoGroup))->addWidget(demoList_);
    left->addWidget(demoGroup);

    auto* rxGroup = new QGroupBox(QStringLiteral("Registers (Rx mode)"), this);
    auto* rxGrid = new QGridLayout(rxGroup);
    int slot = 0;
    for (int n : host::kRegistersWithBox) {
        // Six registers go in each pair of columns, label left and box right. Slot 7, for example,
        // gives row 1 and column 2, so its label is in column 2 and its box in column 3.
        const int r = slot % 6, c = (slot / 6) * 2;
        rxGrid->addWidget(new QLabel(QStringLiteral("R%1").arg(n), this), r, c);
        rxGrid->addWidget(makeBox(cfg::kRxRegBase + n), r, c + 1);
        ++slot;
    }
    left->addWidget(rxGroup);
    auto* txGroup = new QGroupBox(QStringLiteral("Registers (Tx mode)"), this);
    auto* txForm = new QFormLayout(txGroup);
    row(txForm, "R0", cfg::kTxR0);
    left->addWidget(txGroup);

    auto* chipGroup = new QGroupBox(QStringLiteral("Device Type"), this);
    auto* chipLayout = new QHBoxLayout(chipGroup);
    const std::pair<int, const char*> chips[] = {
        {1401, "KXR8853"}, {1402, "KXR8853-1"}, {1403, "KXR8857"}, {1405, "KXR8859"}};
    for (const auto& [id, text] : chips) {
        // Radio buttons exclude one another within the same parent, so the group box has to be the
        // parent here. The ids used as keys are the ones that ListShow::chip_button carries.
        auto* rb = new QRadioButton(QString::fromLatin1(text), chipGroup);
        setControlId(rb, id);
        chips_[id] = rb;
        chipLayout->addWidget(rb);
    }
    left->addWidget(chipGroup);

    auto* fileButtons = new QGridLayout;
    fileButtons->addWidget(makeButton(cfg::kLoad, "Load Config File"), 0, 0);
    fileButtons->addWidget(makeButton(cfg::kSave, "Save Config File"), 0, 1);
    fileButtons->addWidget(makeButton(cfg::kDownload, "Write Entire Config\nTo EEPROM"), 1, 0);
    fileButtons->addWidget(makeButton(cfg::kDemoWrite, "Write Demo Select\nTo EEPROM "), 1, 1);
    fileButtons->addWidget(makeButton(cfg::kReadBack, "Read Config\nFrom EEPROM"), 2, 0);
    left->addLayout(fileButtons);
    left->addStretch();

    // Middle column: PHY.
    auto* phyGroup = new QGroupBox(QStringLiteral("PHY Configuration"), this);
    auto* phy = new QFormLayout(phyGroup);
    row(phy, "RF Freq / 100 (Hop Base Freq)", cfg::kRfFreq);
    row(phy, "Xtal Freq / 100", cfg::kXtal, true);
    row(phy, "R Divider", cfg::kRdiv, true);
    row(phy, "PA Level", cfg::kPaLevel);
    row(phy, "Modulation", cfg::kModulation, true);
    row(phy, "Baud rate", cfg::kBaudRate, true);
    row(phy, "Freq. Deviation", cfg::kDeviation, true);
    row(phy, "Demod. Type", cfg::kDemodulator, true);
    row(phy, "IF B/W kHz", cfg::kIfBandwidth, true);
    row(phy, "TxRx Turnround Time", cfg::kTurnaround);
    row(phy, "RSSI Threshold", cfg::kRssi);
    row(phy, "CCA Num Measurements", cfg::kCcaNumMeas);
    row(phy, "CCA Measurement Time", cfg::kCcaMeasSpacing);
    row(phy, "Preamble Byte", cfg::kPreambleByte);
    row(phy, "Preamble Length", cfg::kPreambleLength);
    row(phy, "Tx Sync Word", cfg::kSyncWord);
    row(phy, "Sync Word Length", cfg::kSyncWordLength);
    row(phy, "Max CPU sleep", cfg::kMaxCpuSleep);
    phy->addRow(makeCheck(cfg::kHwTxClk, "Use Hardware Tx Clk"));
    phy->addRow(makeCheck(cfg::kSwPaRamp, "S/W PA Ramp"));
    phy->addRow(makeCheck(cfg::kAfc, "Enable AFC"));
    columns->addWidget(phyGroup);

    // Right column: MAC.
    auto* macGroup = new QGroupBox(QStringLiteral("MAC Configuration"), this);
    auto* mac = new QFormLayout(macGroup);
    row(mac, "Unit Address", cfg::kUnitAddress);
    row(mac, "Assoc BS Address", cfg::kBsAddress);
    mac->addRow(makeCheck(cfg::kUnitIsBs, "Unit Is BS"));
    row(mac, "Max Address", cfg::kMaxAddress);
    row(mac, "Max Payload", cfg::kMaxPayload);
    row(mac, "Num BS Tx Buffers", cfg::kNumBsTxBuffers);
    mac->addRow(makeCheck(cfg::kUseCca, "Use CSMA (CCA / LBT)"));
    row(mac, "Max Retries", cfg::kMaxRetries);
    mac->addRow(makeCheck(cfg::kRepeatCca, "Repeat CCA After Max Retries"));
    // The user cannot change this check, but it still shows the record's value and is read back
    // with the others.
    checks_[cfg::kRepeatCca]->setEnabled(false);
    row(mac, "Max CCA Attempts", cfg::kMaxCcaAttempts);
    row(mac, "CCA Backoff Min", cfg::kBackoffMin);
    row(mac, "CCA Backoff Range", cfg::kBackoffRange);
    hoppingList_ = new QComboBox(this);
    setControlId(hoppingList_, cfg::kHoppingMode);
    {
        QStringList items;
        for (const char* mode : host::kHoppingModes) items << QString::fromLatin1(mode);
        // The order of the items matters: the position in this list is the index given to
        // hoppingMode() and taken from ListShow::hopping_index.
        kx::forms::fillList(hoppingList_, items);
    }
    mac->addRow(QStringLiteral("Freq. Hopping Mode"), hoppingList_);
    row(mac, "Hop Delta Freq / 100", cfg::kHopSpacing);
    row(mac, "Hopping Code", cfg::kHoppingCode);
    row(mac, "BS Beacon Spacing", cfg::kBeaconSpacing);
    row(mac, "EP Resync Period", cfg::kEpResync);
    row(mac, "Beacon Length Offset (EP Sync Skew)", cfg::kBeaconCorrection);
    row(mac, "Num PER Test Packets", cfg::kPerLength);
    columns->addWidget(macGroup);

    auto* bottom = new QHBoxLayout;
    status_ = new QLabel(QStringLiteral("Status"), this);
    setControlId(status_, cfg::kStatus);
    status_->setFrameShape(QFrame::StyledPanel);
    bottom->addWidget(status_, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    top->addLayout(bottom);

    // Handlers.
    for (int n : host::kRegistersWithBox) {
        const int id = cfg::kRxRegBase + n;
        // Every box is sent, not only the one that was left, so the editor sees the same values as
        // the user. The id is captured by value because the handler outlives the loop.
        onFocusLeave(boxes_[id], [this, id] { apply(editor_.leaveRegister(id, readBoxes())); });
    }
    onFocusLeave(boxes_[cfg::kTxR0],
                 [this] { apply(editor_.leaveRegister(cfg::kTxR0, readBoxes())); });
    onFocusLeave(boxes_[cfg::kSyncWord], [this] { apply(editor_.leaveSyncWord(readBoxes())); });
    onFocusLeave(boxes_[cfg::kPreambleByte],
                 [this] { apply(editor_.leavePreambleByte(readBoxes())); });
    onFocusLeave(boxes_[cfg::kSyncWordLength],
                 [this] { apply(editor_.leaveSyncWordLength(readBoxes())); });
    // Leaving either box raises the same event, so the handler need not know which one it was.
    for (int id : {cfg::kPreambleLength, cfg::kTurnaround})
        onFocusLeave(boxes_[id], [this] { apply(editor_.leaveBeaconTiming(readBoxes())); });
    onFocusLeave(boxes_[cfg::kRfFreq], [this] { apply(editor_.leaveRfFrequency(readBoxes())); });
    onFocusLeave(boxes_[cfg::kPaLevel], [this] { apply(editor_.leavePaLevel(readBoxes())); });
    onFocusLeave(boxes_[cfg::kRssi], [this] { apply(editor_.leaveRssi(readBoxes())); });
    onFocusLeave(boxes_[cfg::kPerLength], [this] { apply(editor_.leavePerLength(readBoxes())); });
    // The clicked signal comes from the user's click and not from setChecked(), so refilling the
    // checks in writeBoxes() does not start this event again.
    connect(checks_[cfg::kAfc], &QCheckBox::clicked, this,
            [this] { apply(editor_.clickAfc(readBoxes())); });
    for (const auto& [id, rb] : chips_) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const int chip = id;
        connect(rb, &QRadioButton::clicked, this,
                [this, chip] { apply(editor_.clickChipType(chip, readBoxes())); });
    }
    connect(demoList_, &QComboBox::activated, this,
            [this] { apply(editor_.demoSelect(readBoxes())); });
    // Choosing an item raises activated; this handler also takes a word that was typed and then
    // left without choosing from the list.
    onFocusLeave(demoList_, [this] { apply(editor_.demoSelect(readBoxes())); });
    // There is no outcome to apply. The index has to be handed over at once, because readBoxes()
    // does not include this list and a later take would not see the change.
    connect(hoppingList_, &QComboBox::activated, this,
            [this](int index) { editor_.hoppingMode(index); });
    connect(buttons_[cfg::kLoad], &QPushButton::clicked, this, &CConfigDlg::OnLoad);
    connect(buttons_[cfg::kSave], &QPushButton::clicked, this, &CConfigDlg::OnSave);
    connect(buttons_[cfg::kDownload], &QPushButton::clicked, this, &CConfigDlg::OnDownload);
    connect(buttons_[cfg::kReadBack], &QPushButton::clicked, this, &CConfigDlg::OnReadBack);
    connect(buttons_[cfg::kDemoWrite], &QPushButton::clicked, this, &CConfigDlg::OnDemoWrite);
    connect(ok, &QPushButton::clicked, this, &CConfigDlg::OnOK);
    // Earlier events may already have changed the editor's copy. That is harmless as long as the
    // program takes the record back only after Accepted.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CConfigDlg::box(int id) const
{
    return controlById(boxes_, id);
}

QCheckBox* CConfigDlg::checkBox(int id) const
{
    return controlById(checks_, id);
}

QRadioButton* CConfigDlg::chipButton(int id) const
{
    return controlById(chips_, id);
}

QPushButton* CConfigDlg::button(int id) const
{
    return controlById(buttons_, id);
}

BoxTexts CConfigDlg::readBoxes() const
{
    BoxTexts b;
    for (const auto& [id, e] : boxes_) b.text[id] = e->text().toStdString();
    for (const auto& [id, c] : checks_) b.check[id] = c->isChecked();
    // The demo list is a combo box and so not in boxes_; its text is added by hand. The current
    // text is used rather than the index, so that a typed word counts too.
    b.text[cfg::kDemoSelect] = demoList_->currentText().toStdString();
    return b;
}

void CConfigDlg::writeBoxes()
{
    const BoxTexts b = editor_.boxes();
    // A box whose text is already right is left untouched, since setText() would move its cursor
    // and drop its selection and undo history. Ids without a line edit are skipped.
    for (const auto& [id, text] : b.text)
        if (QLineEdit* e = box(id); e && e->text() != Q(text)) e->setText(Q(text));
    for (const auto& [id, on] : b.check)
        if (QCheckBox* c = checkBox(id)) c->setChecked(on);
    status_->setText(editor_.members().status.empty() ? QStringLiteral("Status")
                                                      : Q(editor_.members().status));
}

void CConfigDlg::applyLists(const ListShow& lists)
{
    if (lists.demo.index >= 0) {
        const QSignalBlocker block(demoList_);
        // The item has to be added before it is selected. With 5 items and a new word at index 5,
        // selecting first would find no such item and leave nothing selected.
        if (lists.demo.append) demoList_->addItem(Q(lists.demo.text));
        demoList_->setCurrentIndex(lists.demo.index);
        // Also when the index stays: typed text must not outlive the choice.
        demoList_->setEditText(demoList_->itemText(lists.demo.index));
    }
    {
        const QSignalBlocker block(hoppingList_);
        // Unlike the demo list, -1 is applied here and leaves no mode selected.
        hoppingList_->setCurrentIndex(lists.hopping_index);
    }
    if (QRadioButton* rb = chipButton(lists.chip_button)) {
        rb->setChecked(true);
    } else {
        // No button matches, as with chip_button 0, so all are cleared. Qt refuses to uncheck the
        // checked button of an exclusive group, so exclusivity is switched off around the change
        // and then restored for the user's next click.
        for (const auto& [id, b] : chips_) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
}

bool CConfigDlg::apply(const Outcome& out)
{
    // The messages come before the refill, so the user still sees the entry as typed while reading
    // about it.
    for (const host::Message& m : out.messages) ShowHostMessage(m);
    if (out.show) writeBoxes();
    if (out.lists) applyLists(*out.lists);
    // Set outside the show branch, so a new status also appears when the event asks for no refill.
    status_->setText(editor_.members().status.empty() ? QStringLiteral("Status")
                                                      : Q(editor_.members().status));
    // The focus comes last because returnFocus() selects the box's text, and a later setText()
    // would undo that selection.
    if (out.focus != 0) {
        if (QWidget* w = control(out.focus)) returnFocus(w);
    }
    return out.ok;
}

// On a control without a leave handler runFocusLeave() does nothing, and so does Enter.
void CConfigDlg::enterPressed()
{
    // Enter takes the box the user is in, as leaving it would; it never
    // closes the dialog on the user's behalf.
    runFocusLeave();
}

void CConfigDlg::OnLoad()
{
    files_.setFilter(QString::fromLatin1(host::kConfigFileFilter));
    files_.setFilterIndex(1);
    files_.setFileName(Q(path()));
    const QString chosen = files_.showOpen(this);
    std::optional<std::string> file;
    // An empty choice means the dialog was cancelled and reaches the editor as no path. The boxes
    // are not taken before a load, so a bad entry in one of them cannot block it.
    if (!chosen.isEmpty()) file = QFileInfo(chosen).absoluteFilePath().toStdString();
    apply(editor_.load(file));
}

void CConfigDlg::OnSave()
{
    // A refused entry ends the save here, before the user is asked for a file.
    if (!apply(editor_.saveTake(readBoxes()))) return;
    files_.setFilter(QString::fromLatin1(host::kConfigFileFilter));
    files_.setFilterIndex(1);
    files_.setFileName(Q(path()));
    QString chosen = files_.showSave(this);
    std::optional<std::string> file;
    if (!chosen.isEmpty()) {
        QFileInfo info(chosen);
        // Only a name without any suffix gets the extension: "bench" becomes "bench.ini", while
        // "bench.v2" stays as it is. This has to precede the exists() test, so that the question
        // is about the file that will really be written.
        if (info.suffix().isEmpty()) info.setFile(chosen + QStringLiteral(".ini"));
        bool replace = true;
        if (info.exists()) {
            replace = kx::forms::showMessage(kx::forms::Message(
                          info.fileName() + QStringLiteral(" already exists.\nDo you want to replace it?"),
                          kx::forms::Icon::Exclamation, kx::forms::Buttons::YesNo,
                          QStringLiteral("Save As"), 1)) == kx::forms::Answer::Yes;
        }
        // Declining to replace leaves the path unset, which the editor handles just like a
        // cancelled dialog.
        if (replace) file = info.absoluteFilePath().toStdString();
    }
    apply(editor_.save(file));
}

void CConfigDlg::OnDownload()
{
    // The lambda runs inside download(), as soon as the stop question is answered Yes. The stop
    // request may therefore already have been made when proceed turns out false.
    const ConfigEditor::Download d =
        editor_.download(readBoxes(), AskHost, [this] { commands_.stopTargetTasks(); });
    // apply() stands first so that the outcome is shown even when the user chose not to proceed.
    if (!apply(d.outcome) || !d.choice.proceed) return;
    // Queued ahead of the download; in the other order the erase would wipe the record just
    // written.
    if (d.choice.erase_first) commands_.eraseEepromAll();
    try {
        commands_.downloadConfig(replyTo(), record());
    } catch (const std::bad_alloc&) {
        ShowNoMemory(host::kNoParamsMemory);
    }
}

void CConfigDlg::OnReadBack()
{
    // Answering No only leaves the tasks running; the read-back is requested either way.
    if (host::AskReadBackStopTasks(AskHost)) commands_.stopTargetTasks();
    try {
        // This only queues the request. The record arrives later at configReadBack(), with the
        // token telling the program which dialog asked.
        commands_.readBackConfig(replyTo());
    } catch (const std::bad_alloc&) {
        ShowNoMemory(host::kNoParamMemory);
    }
}

void CConfigDlg::OnDemoWrite()
{
    // The whole set of boxes is taken although one word is sent, so a bad entry anywhere in the
    // dialog stops this write as well.
    const ConfigEditor::DemoWrite d = editor_.demoWrite(readBoxes(), AskHost);
    if (!apply(d.outcome) || !d.proceed) return;
    try {
        // Read from the record after the take, so it is the word now shown in the list and not the
        // one the dialog opened with.
        commands_.writeDemoSelect(record().DemoSelect);
    } catch (const std::bad_alloc&) {
        ShowNoMemory(host::kNoParamsMemory);
    }
}

void CConfigDlg::OnOK()
{
    // A refused entry keeps the dialog open, with the message shown and the focus where the
    // outcome puts it.
    if (apply(editor_.ok(readBoxes()))) accept();
}

// Must be called on the GUI thread, since apply() changes widgets and may open message boxes,
// while the board's work is done on the scheduler thread.
void CConfigDlg::configReadBack(const host::LinkConfig& record) { apply(editor_.readBackResult(record)); }

}  // namespace hostdlg
