// The synthesizer window's PLL block diagram: the reference, the R divider,
// PFD and charge pump, loop filter, VCO and its divide-by-2 to the synthesizer
// frequency, the N divider back to the PFD, and the RF divide-by-2 to the LO
// and TX outputs. Read-only boxes on the blocks show the values; Picture3
// covers the LO output in transmit, Picture4 the TX output in receive.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QLineEdit;

namespace kxr8857vapp {

class PllDiagram final : public QWidget {
public:
    explicit PllDiagram(QWidget* parent);

    QSize sizeHint() const override;

    QLineEdit* txtVCOout2;  // crystal
    QLineEdit* LblR1;       // R
    QLineEdit* PFDRef;      // PFD frequency
    QLineEdit* VCOFreq;     // twice the synthesizer frequency
    QLineEdit* NINT;        // N
    QLineEdit* SynthFreq;   // synthesizer frequency
    QLineEdit* RFIN;        // the upper output: receiver LO
    QLineEdit* RFOUT;       // the lower output: TX channel
    QWidget* Picture3;      // over RFIN
    QWidget* Picture4;      // over RFOUT

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the blocks stand; worked out once the boxes know how wide their
    // widest text is in the font.
    struct Blocks {
        QRect ref, r, pfd, loop, vco, div2, n, rfDiv2;
        QPoint node;  // the synthesizer frequency
        QSize size;
    };
    Blocks blocks_;
};

}  // namespace kxr8857vapp
