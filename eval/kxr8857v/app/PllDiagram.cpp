#include "PllDiagram.h"

#include <QLineEdit>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kxr8857vapp {

namespace {

// The drawing's size in pixels, and where each value box sits on it.
constexpr int kWidth = 860;
constexpr int kHeight = 284;
constexpr int kBoxWidth = 104;
constexpr int kBoxHeight = 20;

struct Block {
    QRect rect;
    const char* label;
};
// Each box sits at the top of its block, the block's name under it.
const Block kBlocks[] = {
    {{5, 4, 110, 76}, "REF TCXO/XTAL"},
    {{125, 4, 110, 76}, "\u00f7 R"},
    {{245, 4, 110, 76}, "PFD / CP"},
    {{372, 24, 100, 40}, "Loop Filter"},
    {{493, 4, 110, 76}, "VCO"},
    {{626, 24, 44, 40}, "\u00f7 2"},
    {{373, 156, 110, 56}, "\u00f7 N"},
    {{612, 180, 64, 64}, "RF \u00f7 2"},
};

QLineEdit* valueBox(QWidget* parent, const char* name, const char* design, int x, int y)
{
    auto* box = new QLineEdit(QString::fromLatin1(design), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFrame(false);
    box->setGeometry(x, y, kBoxWidth, kBoxHeight);
    // &H0080C0FF
    box->setStyleSheet(QStringLiteral("QLineEdit { background: #ffc080; color: black; }"));
    return box;
}

QWidget* patch(QWidget* parent, const char* name, QRect rect)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(rect);
    w->setAutoFillBackground(true);
    return w;
}

void arrow(QPainter& p, QPoint from, QPoint to)
{
    p.drawLine(from, to);
    const QPointF d = QPointF(to - from) / std::max(1.0, QLineF(from, to).length());
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(QPointF(to) - 7 * d + 4 * n);
    head.lineTo(QPointF(to) - 7 * d - 4 * n);
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

}  // namespace

PllDiagram::PllDiagram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    setFixedSize(kWidth, kHeight);
    txtVCOout2 = valueBox(this, "txtVCOout2", "TCXO Value", 8, 8);
    LblR1 = valueBox(this, "LblR1", "R counter Value", 128, 8);
    PFDRef = valueBox(this, "PFDRef", "PFD Reference", 248, 8);
    VCOFreq = valueBox(this, "VCOFreq", "VCO Frequency", 496, 8);
    NINT = valueBox(this, "NINT", "N: Integer Value", 376, 160);
    SynthFreq = valueBox(this, "SynthFreq", "Synth Frequency", 496, 232);
    RFIN = valueBox(this, "RFIN", "LO Frequency", 728, 192);
    RFOUT = valueBox(this, "RFOUT", "TX Frequency", 728, 224);
    // Made last, so they lie over the output boxes.
    Picture3 = patch(this, "Picture3", {690, 184, 161, 33});
    Picture4 = patch(this, "Picture4", {690, 224, 161, 25});
}

QSize PllDiagram::sizeHint() const { return {kWidth, kHeight}; }

void PllDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    p.setPen(QPen(palette().text().color(), 1.5));
    for (const Block& b : kBlocks) {
        p.drawRect(b.rect);
        // The name under the box, or centred in a block without one.
        const bool boxed = b.rect.height() > 60;
        const QRect text = boxed ? b.rect.adjusted(0, kBoxHeight + 8, 0, 0) : b.rect;
        p.drawText(text, Qt::AlignCenter, QString::fromUtf8(b.label));
    }
    // Forward path: reference -> R -> PFD/CP -> loop filter -> VCO -> /2.
    arrow(p, {115, 62}, {125, 62});
    arrow(p, {235, 62}, {245, 62});
    arrow(p, {355, 44}, {372, 44});
    arrow(p, {472, 44}, {493, 44});
    arrow(p, {603, 44}, {626, 44});
    // The synthesizer frequency node, with the N divider fed back to the PFD.
    const QPoint node(712, 44);
    p.drawLine(QPoint(670, 44), node);
    p.setBrush(palette().text());
    p.drawEllipse(node, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawText(QRect(722, 30, 130, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Synth Frequency"));
    p.drawLine(node, QPoint(712, 140));
    p.drawLine(QPoint(712, 140), QPoint(428, 140));
    arrow(p, {428, 140}, {428, 156});
    p.drawLine(QPoint(373, 184), QPoint(300, 184));
    arrow(p, {300, 184}, {300, 80});
    // RF divide-by-2 to the two outputs.
    p.drawLine(QPoint(712, 140), QPoint(712, 164));
    p.drawLine(QPoint(712, 164), QPoint(644, 164));
    arrow(p, {644, 164}, {644, 180});
    arrow(p, {676, 202}, {728, 202});
    arrow(p, {676, 234}, {728, 234});
    // The synthesizer frequency box stands for the node.
    p.setPen(QPen(palette().text().color(), 1, Qt::DashLine));
    p.drawLine(QPoint(548, 140), QPoint(548, 232));
}

}  // namespace kxr8857vapp
