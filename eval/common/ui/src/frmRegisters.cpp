/*
 * Lets the user type register words as text and send them one by one. One constructor builds
 * sixteen boxes in two columns and hands each text to an update callback; the other builds a box
 * per label from a view that parses the text itself, and writes the word to the board. Which of
 * the two was used decides the branch taken in Form_Load and cmd_Click. Boxes are filled from the
 * model's captions on load, and editing them does not change the model by itself.
 */
#include "kxevalui/frmRegisters.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxeval/captions.h"
#include "kxeval/register_file.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

namespace {

// The boxes' typing limits. Qt's maximum length also cuts text set from code,
// so a box's maximum is raised to hold a longer caption set at opening; typing
// never makes a box longer than its limit or than the text it already holds.
int typingLimit(int box, int box13Limit) { return box == 13 ? box13Limit : 10; }

void setBoxText(QLineEdit* box, int limit, const QString& text)
{
    // Raised before the text is set, as Qt would cut it otherwise: with a limit of 10, a
    // 12-character caption sets the maximum to 12, a 4-character one leaves it at 10.
    box->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    box->setText(text);
}

const char* const kLabels[16] = {
    "Register 00 (Hex)", "Register 01(Hex)",   "Register 02 (Hex)",  "Register 03 (Hex)",
    "Register 04 (Hex)", "Register 05 (Hex )", "Register 06 (Hex )", "Register 07 (Hex)",
    "Register 08 (Hex)", "Register 09 (Hex)",  "Register 10 (Hex)",  "Register 11 (Hex)",
    "Register 12 (Hex)", "Register 13 (Hex)",  "Register 14 (Hex)",  "Register 15 (Hex)"};

}  // namespace

// The update callback must not be empty: cmd_Click falls back to view_ without one, and this
// constructor leaves view_ unset.
frmRegisters::frmRegisters(EvalProgram& program, EvalForms& forms, const RegisterWindowParts& windowParts,
                           UpdateRole update)
    : kx::forms::Form(&forms.main()), program_(program), forms_(forms), parts_(windowParts), update_(std::move(update))
{
    setObjectName(QStringLiteral("frmRegisters"));
    setWindowTitle(QStringLiteral("Directly Program Registers"));
    auto* outer = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const RegisterWindowParts& parts = parts_;
    for (int n = 0; n < 16; ++n) {
        // Text shown until Form_Load replaces it. Boxes whose caption is not assembled yet keep
        // it.
        auto* box = new QLineEdit(n <= 6 ? QStringLiteral("0xZZZZZZZZ") : QString::fromStdString(parts.blankText), this);
        box->setObjectName(QStringLiteral("Text%1").arg(n));
        box->setFont(fixed);
        box->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0x00000000")) + 16);
        box->setAlignment(Qt::AlignRight);
        const int limit = typingLimit(n, parts.box13Limit);
        box->setMaxLength(limit);
        // textEdited is sent for the user's edits, not for setText, so an overlong caption
        // survives loading. As it is shortened the maximum follows: with a limit of 10, cutting 14
        // characters to 12 allows 12 from then on, and never less than 10.
        connect(box, &QLineEdit::textEdited, box, [box, limit](const QString& text) {
            box->setMaxLength(std::max(limit, static_cast<int>(text.size())));
        });
        auto* button = new QPushButton(QStringLiteral("Update %1").arg(n), this);
        button->setObjectName(QStringLiteral("cmd%1").arg(n));
        Text[static_cast<std::size_t>(n)] = box;
        cmd[static_cast<std::size_t>(n)] = button;
        // Boxes 0 to 7 fill the left three columns and 8 to 15 the right three: box 11 goes to row
        // 3, column 3.
        const int col = n < 8 ? 0 : 3;
        const int row = n % 8;
        g->addWidget(new QLabel(QString::fromLatin1(kLabels[n]), this), row, col);
        g->addWidget(box, row, col + 1);
        g->addWidget(button, row, col + 2);
        connect(button, &QPushButton::clicked, this, [this, n] { cmd_Click(n); });
        // Surplus boxes are built and hidden, so Form_Load can fill all sixteen without checking.
        // The label is fetched back from the grid because no pointer to it is kept.
        if (n >= parts.boxCount)
            for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(button),
                               g->itemAtPosition(row, col)->widget()})
                w->hide();
    }
    outer->addLayout(g);
    cmdReturn = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "cmdReturn");
    setCancelButton(cmdReturn);
    cmdReturn->setDefault(true);
    Label17 = kxeval::named(new QLabel(QString::fromStdString(parts.warning), this), "Label17");
    Label17->setWordWrap(true);
    // An empty caption means the program has no fixed word to send, and the button is not created.
    if (!parts.fixedWordCaption.empty()) {
        Command1 = kxeval::named(new QPushButton(QString::fromStdString(parts.fixedWordCaption), this), "Command1");
        outer->addWidget(Command1, 0, Qt::AlignHCenter);
        connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    }
    outer->addWidget(cmdReturn, 0, Qt::AlignHCenter);
    outer->addWidget(Label17);
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
}

// Leaves update_ empty, which makes cmd_Click parse the text through the view and write to the
// board directly.
frmRegisters::frmRegisters(EvalProgram& program, EvalForms& forms, DirectRegisterView view)
    : kx::forms::Form(&forms.main()), program_(program), forms_(forms), view_(std::move(view))
{
    setObjectName(QStringLiteral("frmRegisters"));
    setWindowTitle(QStringLiteral("Directly Program Registers"));
    auto* outer = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Bounded by the array as well as the labels: 20 labels still give 16 boxes. Positions past
    // the count stay without a box, and the other methods test for that.
    const int boxes = static_cast<int>(std::min<std::size_t>(view_->labels.size(), Text.size()));
    for (int n = 0; n < boxes; ++n) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text%1").arg(n));
        box->setFont(fixed);
        box->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0x00000000")) + 16);
        box->setMaxLength(10);
        auto* button = new QPushButton(QStringLiteral("Update %1").arg(n), this);
        button->setObjectName(QStringLiteral("cmd%1").arg(n));
        Text[static_cast<std::size_t>(n)] = box;
        cmd[static_cast<std::size_t>(n)] = button;
        g->addWidget(new QLabel(QString::fromStdString(view_->labels[static_cast<std::size_t>(n)]), this), n, 0);
        g->addWidget(box, n, 1);
        g->addWidget(button, n, 2);
        connect(button, &QPushButton::clicked, this, [this, n] { cmd_Click(n); });
    }
    outer->addLayout(g);
    auto* buttons = new QHBoxLayout;
    if (view_->updateAll) {
        cmdUpdateAll = kxeval::named(new QPushButton(QStringLiteral("Update All"), this), "cmdUpdateAll");
        buttons->addWidget(cmdUpdateAll);
        connect(cmdUpdateAll, &QPushButton::clicked, this, [this] { updateAllBoxes(); });
    }
    cmdReturn = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "cmdReturn");
    setCancelButton(cmdReturn);
    cmdReturn->setDefault(true);
    buttons->addWidget(cmdReturn);
    Label17 = kxeval::named(kxeval::makePlainLabel(view_->warning, this), "Label17");
    Label17->setWordWrap(true);
    outer->addWidget(Label17);
    outer->addLayout(buttons);
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
}

void frmRegisters::Form_Load()
{
    if (view_) {
        const auto& captions = program_.registerModel().display.captions;
        // Stops at the first position without a box, which relies on the constructor filling them
        // from 0 with no gaps. Box n shows caption n.
        for (std::size_t n = 0; n < Text.size() && Text[n]; ++n) {
            Text[n]->setMaxLength(std::max(10, static_cast<int>(captions[n].text.size())));
            Text[n]->setText(QString::fromStdString(captions[n].text));
        }
        return;
    }
    const auto& captions = program_.registerModel().display.captions;
    const RegisterWindowParts& parts = parts_;
    auto put = [this, &parts](int n, const QString& text) {
        setBoxText(Text[static_cast<std::size_t>(n)], typingLimit(n, parts.box13Limit), text);
    };
    // 7, 8, 14 and 15 are left out because they take preset texts below, whatever their captions
    // say.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}) {
        const std::string& text = captions[static_cast<std::size_t>(n)].text;
        // A caption still holding the design text has no word to show, so the box keeps what the
        // constructor gave it.
        if (text != kxeval::kDesignCaption)
            put(n, QString::fromStdString(text));
    }
    put(7, QString::fromStdString(parts.preset7));
    put(8, QString::fromStdString(parts.preset8));
    put(14, QString::fromStdString(parts.preset14));
    put(15, QString::fromStdString(parts.preset15));
}

// Sends the text of box n, either through the callback or as a parsed word. A number outside 0 to
// 15, or one with no box, does nothing.
void frmRegisters::cmd_Click(int n)
{
    if (n < 0 || n > 15)
        return;
    if (!Text[static_cast<std::size_t>(n)])
        return;
    const std::string text = Text[static_cast<std::size_t>(n)]->text().toStdString();
    // The callback takes over completely: it receives the raw text, and neither parsing nor a
    // board write follows here.
    if (update_) {
        update_(n, text);
        return;
    }
    const std::optional<std::uint32_t> word = view_->word(text);
    // Text that gives no word is reported with its register number and nothing is written; the box
    // keeps the text for correction.
    if (!word) {
        program_.show({kxeval::noDirectWord(n, text)});
        return;
    }
    forms_.board().writeRegister(*word);
}

void frmRegisters::cmdReturn_Click() { unload(); }

void frmRegisters::Command1_Click()
{
    // The fixed word goes out as it is: no field, caption or selector changes.
    forms_.board().writeRegister(parts_.fixedWord);
}

// Goes through the boxes in ascending order as if each button were clicked. A box whose text gives
// no word shows its message, and the ones after it are still sent.
void frmRegisters::updateAllBoxes()
{
    for (int n = 0; n < 16; ++n)
        if (Text[static_cast<std::size_t>(n)])
            cmd_Click(n);
}

void frmRegisters::saveRegValues() { forms_.showWindow(QStringLiteral("frmSaveReg"), QStringLiteral("Save Reg Values"), true); }

}  // namespace kxeval
