// The settings file's round trip for the KXR8857 family's programs: what a
// program shows of everything the file covers (every captioned register word
// and the controls the file's keys set), and a save in one program opened in
// another that must then show the same.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "boardsim/sim_board.h"
#include "kxeval/testing/settings_round_trip.h"
#include "kx/forms/toggle.h"
#include "kxr8857/settings_file.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmSWD.h"
#include "kxtrxui/synthform.h"
#include "kxr8857testing/transceiver_board.h"

namespace kxtest {

// The registers the front panel captions.
inline constexpr int kCaptioned[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};

// A window of the program by name, loaded hidden when it is not.
template <class W, class P>
W& window(P& p, const char* name)
{
    W* w = p.forms.template windowAs<W>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return *w;
}

// Control (or "R<n>") to what it shows.
using kxeval::testing::SettingsShown;
using kxeval::testing::expectSameSettings;

template <class P>
SettingsShown settingsShown(P& p)
{
    SettingsShown s;
    auto text = [&s](const char* name, const QString& t) { s[name] = t.toStdString(); };
    auto index = [&s](const char* name, const QComboBox* c) { s[name] = std::to_string(c->currentIndex()); };
    auto value = [&s](const char* name, int v) { s[name] = std::to_string(v); };
    for (int reg : kCaptioned)
        s["R" + std::to_string(reg)] = p.caption(reg);

    kxr8857ui::Kxr8857Main& m = p.main();
    index("Main.cmbModulation", m.cmbModulation);
    index("Main.Combo1", m.Combo1);
    text("Main.txtDatarate", m.txtDatarate->text());
    text("Main.Lblfskdev", m.Lblfskdev->text());
    value("Main.optRx", m.optRx->isChecked());
    index("Main.cmbVCO", m.cmbVCO);
    value("Main.HScroll2", m.HScroll2->value());
    index("Main.cmbIFBW", m.cmbIFBW);
    index("Main.cmbDemod", m.cmbDemod);
    index("Main.cmbIcp", m.cmbIcp);

    kxtrxui::synthform& synth = p.forms.synth();
    text("synthform.txtVCOout1", synth.txtVCOout1->text());
    // Five decimals after a calculation, six when the window opens: the
    // number is what the file keeps.
    auto number = [&s](const char* name, const QString& t) { s[name] = QString::number(t.toDouble(), 'g', 10).toStdString(); };
    number("synthform.TxtCrystal1", synth.TxtCrystal1->text());
    number("synthform.txtpfd1", synth.txtpfd1->text());
    value("synthform.lblVCOdiv2", synth.lblVCOdiv2->value());

    kxeval::frmPowerdown& bias = p.forms.bias();
    value("frmPowerdown.HScrPABias", bias.HScrPABias->value());
    index("frmPowerdown.cmbMixerLinearity", bias.cmbMixerLinearity);
    if (bias.HScrVCOAdjust)
        value("frmPowerdown.HScrVCOAdjust", bias.HScrVCOAdjust->value());
    if (bias.HScrVCObias)
        value("frmPowerdown.HScrVCObias", bias.HScrVCObias->value());

    auto& swd = window<kxtrxui::frmSWD>(p, "frmSWD");
    index("frmSWD.cmbInterupt", swd.cmbInterupt);
    text("frmSWD.txtPreamble", swd.txtPreamble->text());
    index("frmSWD.cmbPreamble", swd.cmbPreamble);
    text("frmSWD.txtErrors", swd.txtErrors->text());
    auto& afc = window<kxtrxui::frmAFC>(p, "frmAFC");
    value("frmAFC.Toggle1", afc.Toggle1->value());
    index("frmAFC.cmbKi", afc.cmbKi);
    index("frmAFC.cmbKp", afc.cmbKp);
    text("frmAFC.txtAFCRange", afc.txtAFCRange->text());
    auto& cal = window<kxr8857ui::frmIFCal>(p, "frmIFCal");
    text("frmIFCal.Text1", cal.Text1->text());
    text("frmIFCal.Text2", cal.Text2->text());
    text("frmIFCal.Text3", cal.Text3->text());
    auto& agc = window<kxtrxui::frmAGC>(p, "frmAGC");
    index("frmAGC.Combo1", agc.Combo1);
    text("frmAGC.Text1", agc.Text1->text());
    text("frmAGC.Text2", agc.Text2->text());
    index("frmAGC.Combo2", agc.Combo2);
    index("frmAGC.Combo3", agc.Combo3);
    return s;
}

// The receiver dialogs' controls set as a user would, a file section at a
// time; an empty text leaves its box as it is.
inline void enterText(QLineEdit* box, const std::string& text)
{
    if (!text.empty())
        box->setText(QString::fromStdString(text));
}

template <class P>
void enterDialog(P& p, const kxr8857::SyncSettings& v)
{
    auto& w = window<kxtrxui::frmSWD>(p, "frmSWD");
    w.cmbInterupt->setCurrentIndex(v.detect);
    enterText(w.txtPreamble, v.pattern);
    w.cmbPreamble->setCurrentIndex(v.length);
    enterText(w.txtErrors, v.errors);
}

template <class P>
void enterDialog(P& p, const kxr8857::AfcSettings& v)
{
    auto& w = window<kxtrxui::frmAFC>(p, "frmAFC");
    w.Toggle1->setValue(v.on);
    w.cmbKi->setCurrentIndex(v.ki);
    w.cmbKp->setCurrentIndex(v.kp);
    enterText(w.txtAFCRange, v.range);
}

template <class P>
void enterDialog(P& p, const kxr8857::AgcSettings& v)
{
    auto& w = window<kxtrxui::frmAGC>(p, "frmAGC");
    w.Combo1->setCurrentIndex(v.mode);
    enterText(w.Text1, v.low);
    enterText(w.Text2, v.high);
    w.Combo2->setCurrentIndex(v.lnaGain);
    w.Combo3->setCurrentIndex(v.filterGain);
}

template <class P>
void enterDialog(P& p, const kxr8857::IfFilterSettings& v)
{
    auto& w = window<kxr8857ui::frmIFCal>(p, "frmIFCal");
    enterText(w.Text1, v.dwell);
    enterText(w.Text2, v.upper);
    enterText(w.Text3, v.lower);
}

template <class P>
struct SettingsCase {
    const char* name;
    std::function<void(P&)> apply;
};

// A fresh program changed by `c.apply` saves `file` through the File menu;
// what it shows then, or nothing when the save was refused.
template <class P>
std::optional<SettingsShown> savedThroughTheMenu(kxeval::IBoard* board, const std::string& file,
                                                 const SettingsCase<P>& c)
{
    P p({}, board);
    c.apply(p);
    p.messages.clear();
    pickFile(p, file);
    p.main().mnuSaveSettings->trigger();
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    if (p.messages.count() != 0)
        return std::nullopt;
    return settingsShown(p);
}

// A fresh program changed by `c.apply` saves `file` through the File menu; a
// second fresh program, changed by `disturb`, connected to the board, opens
// it and shows what the first did, having sent the board nothing.
template <class P>
void expectSaveChangeLoad(kxeval::IBoard* board, boardsim::SimBoard& sim, const std::string& file,
                          const SettingsCase<P>& c,
                          const std::function<void(std::type_identity_t<P>&)>& disturb = {})
{
    SCOPED_TRACE(c.name);
    const std::optional<SettingsShown> result = savedThroughTheMenu(board, file, c);
    ASSERT_TRUE(result.has_value());
    SettingsShown saved = *result;
    P q({}, board);
    if (disturb)
        disturb(q);
    q.messages.clear();
    q.main().ConnectUSB->click();
    sim.clearCalls();
    pickFile(q, file);
    q.main().mnuOpen->trigger();
    EXPECT_EQ(q.messages.count(), 0u) << q.messages.last().text.toStdString();
    expectSameSettings(settingsShown(q), saved);
    EXPECT_TRUE(sim.calls().empty()) << "an import sends nothing, even connected";
    q.main().Exitmenu->trigger();
}

// Every control the file covers set away from power-on and from what a load
// takes for a missing key (an absent integer reads 0): the VCO list entry
// `vcoIndex`, the channel `rf` divided by two from a crystal of twice the PFD,
// then transmit, RC3FSK with alpha 0.7, deviation, data rate, PA level, IF
// bandwidth, charge pump, the bias window and every receiver dialog (after
// the synthesizer, whose Calculate sets the tone divides).
template <class P>
void awayFromPowerOn(P& p, int vcoIndex, const char* rf)
{
    p.main().cmbVCO->setCurrentIndex(vcoIndex);
    p.main().crystalmenu->trigger();
    kxtrxui::synthform& s = p.forms.synth();
    s.lblVCOdiv2->setValue(true);
    s.txtVCOout1->setText(QString::fromLatin1(rf));
    s.TxtCrystal1->setText(QStringLiteral("19.68125"));
    s.txtpfd1->setText(QStringLiteral("9.840625"));
    s.CmdCalculate->click();
    s.Command1->click();
    kxr8857ui::Kxr8857Main& m = p.main();
    m.optTx->setChecked(true);
    m.cmbModulation->setCurrentIndex(6);
    m.Combo1->setCurrentIndex(1);
    m.TxtFSKdev->setText(QStringLiteral("3.5"));
    m.txtDatarate->setText(QStringLiteral("4.8"));
    m.HScroll2->setValue(12);
    m.cmbIFBW->setCurrentIndex(1);
    m.cmbIcp->setCurrentIndex(3);
    kxeval::frmPowerdown& b = p.forms.bias();
    b.HScrPABias->setValue(3);
    b.cmbMixerLinearity->setCurrentIndex(1);
    emit b.cmbMixerLinearity->activated(1);
    if (b.HScrVCOAdjust)
        b.HScrVCOAdjust->setValue(2);
    if (b.HScrVCObias)
        b.HScrVCObias->setValue(7);
    b.Command1->click();
    enterDialog(p, kxr8857::SyncSettings{2, "1A5", 1, "2"});
    enterDialog(p, kxr8857::AfcSettings{true, 5, 3, "2.5"});
    enterDialog(p, kxr8857::AgcSettings{2, "12", "77", 1, 2});
    enterDialog(p, kxr8857::IfFilterSettings{"120", "70", "110"});
}

// A fresh program changed by `apply` saves `file` through the File menu; a
// fresh program that opens it shows everything the first did, and shows
// something else when any one key (but `unread`) is left out of the file:
// every key the save writes is read back, and `apply` gave each a value that
// a load can tell from a missing one.
template <class P>
void expectEveryKeyComesBack(kxeval::IBoard* board, const std::string& file, const SettingsCase<P>& c,
                             const std::set<std::string>& unread)
{
    SCOPED_TRACE(c.name);
    const std::optional<SettingsShown> result = savedThroughTheMenu(board, file, c);
    ASSERT_TRUE(result.has_value());
    SettingsShown saved = *result;
    saved["messages"] = "0";
    const kxeval::testing::SettingsLoad load = [board](const std::string& path) {
        P q({}, board);
        q.messages.clear();
        pickFile(q, path);
        q.main().mnuOpen->trigger();
        SettingsShown shown = settingsShown(q);
        shown["messages"] = std::to_string(q.messages.count());
        q.main().Exitmenu->trigger();
        return shown;
    };
    expectSameSettings(load(file), saved);
    kxeval::testing::expectEveryKeyIsRead(file, load, unread);
}

}  // namespace kxtest
