// "Received Packet Error Rate": the running result of a PER test. The main
// dialog counts the packets (host::CountPerPacket) and, while this dialog is
// shown, hands it the counters with showCounters(). Force Final Calculation
// counts the packets after the last one received as lost and gives the
// counters and the log line back through forceFinal.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <string>

#include "host/per.h"
#include "hostdlg/tooltip_dialog.h"

namespace hostdlg {

class CPerDlg : public CToolTipDlg {
    Q_OBJECT
public:
    using ForceFinal = std::function<void(const host::PerCounters& counters, const std::string& log_line)>;

    CPerDlg(const host::PerCounters& counters, ForceFinal forceFinal, QWidget* parent = nullptr);

    void showCounters(const host::PerCounters& counters);
    const host::PerCounters& counters() const { return counters_; }

    QLabel* rate() const { return rate_; }
    QLabel* lost() const { return lost_; }
    QLabel* last() const { return last_; }
    QLabel* length() const { return length_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* forceFinalButton() const { return forceFinal_; }

protected:
    void enterPressed() override { accept(); }

private:
    void PerDisplay();
    void OnForceFinal();

    host::PerCounters counters_;
    ForceFinal onForceFinal_;
    QLabel* rate_;
    QLabel* lost_;
    QLabel* last_;
    QLabel* length_;
    QProgressBar* progress_;
    QPushButton* forceFinal_;
};

}  // namespace hostdlg
