/*
 * Shows the running results of a packet error rate test: a large percentage, three counts and a
 * progress bar. New counters replace the kept ones, and PerDisplay turns them into texts through
 * the host code. The button forces a final calculation on the same counters, redraws, and then
 * hands the counters and the resulting line to the owner's callback.
 */
#include "hostdlg/per_dialog.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <limits>

#include "kx/forms/fonts.h"

namespace hostdlg {

namespace {

// The caption stays until a test length is known.
QLabel* Sunken(QWidget* parent, int id, const char* caption = "")
{
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setControlId(l, id);
    return l;
}

// A progress bar counts in int: a longer test is shown to scale.
std::pair<int, int> ProgressScale(std::uint32_t max, std::uint32_t pos)
{
    // A position past the end is held at the maximum, so the bar stops at full.
    if (pos > max) pos = max;
    constexpr auto limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    // Maximum and position are divided by the same number, which keeps their ratio apart from
    // rounding. A maximum of 3000000000 is over the int limit of 2147483647, so the divisor is 1 +
    // 1 = 2 and the bar runs to 1500000000. Up to the limit the divisor is 1 and nothing changes.
    const std::uint32_t divisor = max > limit ? max / limit + 1 : 1;
    return {static_cast<int>(max / divisor), static_cast<int>(pos / divisor)};
}

}  // namespace

CPerDlg::CPerDlg(const host::PerCounters& counters, ForceFinal forceFinal, QWidget* parent)
    : CToolTipDlg(parent), counters_(counters), onForceFinal_(std::move(forceFinal))
{
    setWindowTitle(QStringLiteral("Received Packet Error Rate"));
    auto* top = new QVBoxLayout(this);
    auto* rateGroup = new QGroupBox(QStringLiteral("Current Packet Error Rate %"), this);
    rate_ = Sunken(this, 1460);
    rate_->setAlignment(Qt::AlignCenter);
    const QFont big = kx::forms::sansSerifFont(70);
    rate_->setFont(big);
    // Reserves room for the widest expected text plus 24 pixels, so the dialog does not change
    // width as the rate gains digits.
    rate_->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("100.0")) + 24);
    (new QVBoxLayout(rateGroup))->addWidget(rate_);
    top->addWidget(rateGroup);

    auto* numbers = new QFormLayout;
    lost_ = Sunken(this, 1461, "Lost");
    last_ = Sunken(this, 1464, "Last");
    length_ = Sunken(this, 1462, "Length");
    numbers->addRow(QStringLiteral("Packets Lost"), lost_);
    numbers->addRow(QStringLiteral("Last Received"), last_);
    numbers->addRow(QStringLiteral("Length Of Test"), length_);
    top->addLayout(numbers);

    auto* progressGroup = new QGroupBox(QStringLiteral("Test Progress"), this);
    progress_ = new QProgressBar(this);
    setControlId(progress_, 1456);
    progress_->setTextVisible(false);
    // Gives the bar a defined empty state, because the first PerDisplay may return without setting
    // it.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    (new QVBoxLayout(progressGroup))->addWidget(progress_);
    top->addWidget(progressGroup);

    forceFinal_ = new QPushButton(QStringLiteral("Force Final Calculation"), this);
    setControlId(forceFinal_, 1466);
    top->addWidget(forceFinal_);
    connect(forceFinal_, &QPushButton::clicked, this, &CPerDlg::OnForceFinal);

    enableToolTips();
    // Has to come last, since it writes to the labels and the bar created above.
    PerDisplay();
}

void CPerDlg::showCounters(const host::PerCounters& counters)
{
    counters_ = counters;
    PerDisplay();
}

void CPerDlg::PerDisplay()
{
    const host::PerDisplayTexts d = host::PerDisplay(counters_);
    // With nothing to show yet, the captions and the bar stay as they are.
    if (!d.shown) return;
    rate_->setText(QString::fromStdString(d.rate));
    lost_->setText(QString::fromStdString(d.lost));
    last_->setText(QString::fromStdString(d.last));
    length_->setText(QString::fromStdString(d.length));
    const auto [max, pos] = ProgressScale(d.progress_max, d.progress_pos);
    // The range is set before the value, because QProgressBar ignores a value outside its current
    // range.
    progress_->setRange(0, max);
    progress_->setValue(pos);
}

// The display is refreshed before the callback runs, so the dialog already shows the final figures
// when the owner acts on them. An empty callback is skipped.
void CPerDlg::OnForceFinal()
{
    const std::string line = host::ForceFinalCalculation(counters_);
    PerDisplay();
    if (onForceFinal_) onForceFinal_(counters_, line);
}

}  // namespace hostdlg
