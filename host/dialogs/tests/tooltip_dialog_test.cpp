// Every control of the host's dialogs shows the help text of its id, wrapped
// to 300 pixels, and the controls without one show none.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>

#include <set>

#include "fake_host.h"
#include "host/per.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "hostdlg/per_dialog.h"
#include "hostdlg/send_data_dialog.h"
#include "hostdlg/tooltips.h"
#include "kx/forms/screenshot.h"
#include "valid_record.h"

namespace hostdlg {
namespace {

// The ids of a dialog's controls that have no help text.
std::set<int> IdsWithoutTip(const CToolTipDlg& dlg, int* with_tip)
{
    // Collects ids in a set but counts tips by widget through with_tip, which starts again at zero
    // on each call. The checks on text, delay and width run along the way, so a caller needs to
    // compare only the two results.
    std::set<int> none;
    *with_tip = 0;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        const int id = controlId(w);
        // A widget without a control id is neither counted nor reported.
        if (id == 0) continue;
        const CToolTipDlg::Tip tip = dlg.tipFor(w);
        if (tip.text.isEmpty()) {
            none.insert(id);
            // An empty text still has the base delay, with nothing added for characters.
            EXPECT_EQ(tip.delayMs, 2000);
            continue;
        }
        ++*with_tip;
        const std::string_view text = ToolTipText(id);
        EXPECT_EQ(tip.delayMs, ToolTipDelayMs(text)) << id;
        // Wrapping may change only blanks and line breaks. Both texts are put on one line with
        // runs of blanks reduced to one, so what is compared is the words and their order.
        QString unwrapped = tip.text;
        EXPECT_EQ(unwrapped.replace('\n', ' ').simplified(),
                  QString::fromLatin1(text.data(), qsizetype(text.size())).replace('\n', ' ').simplified());
        const QFontMetrics metrics(QToolTip::font());
        // Widths are measured in the font the tips are drawn with. A line without a blank has
        // nowhere to break and may be wider than the limit.
        for (const QString& line : tip.text.split('\n'))
            if (line.contains(' ')) {
                EXPECT_LE(metrics.horizontalAdvance(line), kToolTipMaxWidth) << id;
            }
    }
    return none;
}

TEST(ToolTipDialogs, EveryControlButTheValuesExplainsItself)
{
    // Qt needs its application object before the first widget is built.
    test::app();
    test::FakeHost fake;
    kx::forms::CommonDialog files;
    int with_tip = 0;

    CConfigDlg config(test::ValidRecord(), "n", "p", fake, files);
    kx::forms::screenshotIfRequested(config, "host_config_dialog");
    // Checking the ids without a tip and the number with one together also catches a control that
    // was added or removed.
    EXPECT_EQ(IdsWithoutTip(config, &with_tip), std::set<int>{1001});
    EXPECT_EQ(with_tip, 64);

    CSendDataDlg send(SendDataState{}, fake);
    kx::forms::screenshotIfRequested(send, "host_send_data_dialog");
    EXPECT_EQ(IdsWithoutTip(send, &with_tip), std::set<int>{1023});
    EXPECT_EQ(with_tip, 7);

    CPerDlg per(host::PerCounters{3, 1, 10}, nullptr);
    kx::forms::screenshotIfRequested(per, "host_per_dialog");
    // These five ids have no help text of their own; the one control left with a tip makes up the
    // count of 1.
    EXPECT_EQ(IdsWithoutTip(per, &with_tip), (std::set<int>{1456, 1460, 1461, 1462, 1464}));
    EXPECT_EQ(with_tip, 1);

    CEepromEditorDlg editor(EepromEditorState{}, fake);
    kx::forms::screenshotIfRequested(editor, "host_eeprom_editor");
    EXPECT_EQ(IdsWithoutTip(editor, &with_tip), std::set<int>{});
    EXPECT_EQ(with_tip, 6);
}

TEST(ToolTipDialogs, TheToolTipEventShowsTheWrappedText)
{
    test::app();
    test::FakeHost fake;
    CEepromEditorDlg editor(EepromEditorState{}, fake);
    editor.show();
    QWidget* erase = editor.control(1092);
    // The event carries the same point twice, in the control's coordinates and in the screen's.
    // Sending it directly avoids waiting for the hover time.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), erase->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(erase, &help);
    EXPECT_EQ(QToolTip::text(), "Erase EEPROM word to all 1s.");
    // The tip's text belongs to the application, not to the editor, so it is hidden to keep it out
    // of later tests.
    QToolTip::hideText();
}

TEST(ToolTipDialogs, AWindowOfItsOwnGetsTheTipsOfItsControls)
{
    test::app();
    // A plain QDialog has none of CToolTipDlg's handling, so its tips can come only from
    // enableToolTips and the ids set on the buttons.
    QDialog main;
    auto* config = new QPushButton(QStringLiteral("Edit Configuration"), &main);
    setControlId(config, 1004);
    auto* close = new QPushButton(QStringLiteral("Close"), &main);
    setControlId(close, 2);
    enableToolTips(&main);
    enableToolTips(&main);  // a second call adds no second filter
    main.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), config->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(config, &help);
    EXPECT_EQ(QToolTip::text(), "Opens the protocol configuration window.");
    QToolTip::hideText();
    // Id 2 has no help text, so a control with an id can still go without a tip.
    EXPECT_TRUE(toolTipFor(close).text.isEmpty());
    // The filter is found by its object name among the window's children, which is how the second
    // call is seen to have added nothing.
    EXPECT_EQ(main.findChildren<QObject*>(QStringLiteral("kxToolTipFilter")).size(), 1);
}

}  // namespace
}  // namespace hostdlg
