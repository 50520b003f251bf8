/*
 * Builds two windows of fixed help text, one label for each line. revform shows a revision
 * history, either the caller's or the shared table from revisionLines, and uses each line's flag
 * to choose its grid column. IBMhelpform shows an introduction followed by the lines of
 * thinkpadSteps. Both do all their work while being constructed, so later changes to a history
 * passed in don't reach the window.
 */
#include "kxevalui/infoforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Widgets.h"

namespace kxeval {

// The table is built on the first call and lives until the program ends, so callers may hold the
// reference. The flag marks a line as a detail of the heading above it. The array size has to
// follow the entries: one entry too many doesn't compile, while one too few compiles and leaves a
// blank line at the end of the window.
const std::array<RevisionLine, 19>& revisionLines()
{
    static const std::array<RevisionLine, 19> lines{{
    {"Rev 1.0       May '05                Sampling Silicon Rev 1 - Datasheet Rev Pr. A", false},
    {"Rev 2.0       March '06             New Silicon - Rev 1 ", false},
    {"Rev 2.1       July '06                 Minor update ", false},
    {"Rev 3.0       Nov 06                 Major Update. Silicon Rev 3", false},
    {"Addition of seperate AFC, AGC, SWD and IF Filter cal windows", true},
    {"Added use of external inductor", true},
    {"Removed Load Now buttons. ", true},
    {"User must now write to appropriate register. Regsiter highlighted in green", true},
    {"Change to appearance", true},
    {"Rev 3.1                                    Silicon Rev4", false},
    {"Can be used with USB or Parallel Port interface", true},
    {"Added Import/export to tesxt file. Can also import from WaveBench and export to Velmora ver 2.0", true},
    {"No longer any conflicts with French/German PC language settings", true},
    {"Changed Synthesizer window. User now always enters desired RF channel frequency (even in ext L mode with RF_divide by_2 enabled)", true},
    {"Fixed some minor bugs ", true},
    {"Rev 3.2                                     Silicon Rev4", false},
    {"Fixed AFC scaling issue and fine cal tones now as per datasheet revA", true},
    {"Rev 3.3                                    Silicon Rev4                      ", false},
    {"Vista Compatability Issue Fixed", true},
    }};
    return lines;
}

const std::array<std::string_view, 9>& thinkpadSteps()
{
    static const std::array<std::string_view, 9> steps{
        "1. From the Windows Start menu, enter Control Panel.",
        "2. Enter the System section.",
        "3. Select the Hardware tab.",
        "4. Click on Device Manager.",
        "5. Click on Ports (COM and LPT).",
        "6. Click on Printer Port LPT1.",
        "7. Select the Port Settings tab.",
        "8. Check \"Enable Plug and Play\".",
        "9. Check \"Never Use an Interupt\".",
    };
    return steps;
}

namespace {

// Copies the table into owned strings paired with their flags, the form in which a caller's own
// history arrives, so build handles both alike.
std::vector<std::pair<std::string, bool>> sharedHistory()
{
    std::vector<std::pair<std::string, bool>> text;
    for (const RevisionLine& line : revisionLines())
        text.emplace_back(std::string(line.text), line.indented);
    return text;
}

}  // namespace

revform::revform(EvalForms& forms, const std::string& frameCaption, const History& history)
    : kx::forms::Form(&forms.main())
{
    // An empty history means the shared one. The chosen list may be a temporary that lasts only
    // until build returns, so build must not keep a reference to it.
    build(frameCaption, history.empty() ? sharedHistory() : history);
}

void revform::build(const std::string& frameCaption, const History& text)
{
    setObjectName(QStringLiteral("revform"));
    setWindowTitle(QStringLiteral("Help / Information"));
    auto* v = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QString::fromStdString(frameCaption), this);
    auto* g = new QGridLayout(frame);
    lblHeading = makePlainLabel("Please check the NVR website for Updates to this software", frame, "lblHeading");
    g->addWidget(lblHeading, 0, 0, 1, 2);
    // Column 0 stays at least 24 pixels wide, which makes the indent for lines placed in column 1.
    g->setColumnMinimumWidth(0, 24);
    for (std::size_t i = 0; i < text.size(); ++i) {
        QLabel* l = makePlainLabel(text[i].first, frame);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Row 0 holds the heading, so text starts at row 1: text[0] becomes Label1 in row 1,
        // text[4] becomes Label5 in row 5.
        const int row = static_cast<int>(i) + 1;
        // An indented line starts in column 1; a heading starts in column 0 and spans both, so its
        // length doesn't widen the indent.
        if (text[i].second)
            g->addWidget(l, row, 1);
        else
            g->addWidget(l, row, 0, 1, 2);
        // Labels are added in text order, so lines[i] shows text[i].
        lines.push_back(l);
    }
    v->addWidget(frame);
    Command1 = makeCloseButton(this, "OK", "Command1");
    Command1->setToolTip(QStringLiteral("Back to the Main Window"));
    v->addWidget(Command1);
}

IBMhelpform::IBMhelpform(EvalForms& forms) : kx::forms::Form(&forms.main())
{
    setObjectName(QStringLiteral("IBMhelpform"));
    setWindowTitle(QStringLiteral("IBM Thinkpad Help"));
    auto* v = new QVBoxLayout(this);
    lblIntro = makePlainLabel("For IBM Thinkpad platforms, if problems are encountered in communicating with the "
                     "evaluation board, please follow these instructions:",
                     this, "lblIntro");
    lblIntro->setWordWrap(true);
    v->addWidget(lblIntro);
    const auto& text = thinkpadSteps();
    // steps is filled by index and needs room for every entry of the text; object names count from
    // 1, so steps[0] is lblStep1.
    for (std::size_t i = 0; i < text.size(); ++i) {
        steps[i] = makePlainLabel(text[i], this);
        steps[i]->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        v->addWidget(steps[i]);
    }
}

}  // namespace kxeval
