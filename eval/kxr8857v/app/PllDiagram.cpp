#include "PllDiagram.h"

#include <QLineEdit>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <utility>

namespace kxr8857vapp {

namespace {

constexpr int kHeight = 284;
constexpr int kBoxHeight = 20;
// A block that carries a box is this wide at the least, and wider when its
// box needs it, the box kept clear of the block's edges.
constexpr int kBlockWidth = 110;
constexpr int kBlockMargin = 3;
// A line edit keeps 2 px either side of its text and scrolls the text (the
// start of "1735.800264 MHz" goes) once it needs one pixel more.
constexpr int kTextInset = 2 * 2 + 1;

// How much of the box the style keeps for itself (frame, padding).
int styleInset(const QLineEdit& box)
{
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    opt.rect = QRect(0, 0, 200, kBoxHeight);
    opt.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &box) : 0;
    const QMargins text = box.textMargins();
    return opt.rect.width() - box.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &box).width() +
           text.left() + text.right();
}

// The width of the widest text the box shows: its caption before the first
// calculation, or a value shaped like `value`, each '9' standing for the
// font's widest digit.
int widestText(const QFontMetrics& fm, const QString& caption, const char* value)
{
    QChar digit = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(digit))
            digit = QChar(d);
    return std::max(fm.horizontalAdvance(caption), fm.horizontalAdvance(QString::fromLatin1(value).replace(u'9', digit)));
}

QLineEdit* valueBox(QWidget* parent, const char* name, const char* caption, const char* widestValue)
{
    auto* box = new QLineEdit(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFrame(false);
    // &H0080C0FF
    box->setStyleSheet(QStringLiteral("QLineEdit { background: #ffc080; color: black; }"));
    box->ensurePolished();
    box->resize(widestText(box->fontMetrics(), box->text(), widestValue) + kTextInset + styleInset(*box), kBoxHeight);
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

int rightOf(const QRect& r) { return r.x() + r.width(); }

const char* const kNodeLabel = "Synth Frequency";

}  // namespace

PllDiagram::PllDiagram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    // The widest values: crystal and PFD below 40 MHz, R and N as their
    // fields allow, the VCO at twice the synthesizer's 960 MHz.
    txtVCOout2 = valueBox(this, "txtVCOout2", "TCXO Value", "99.999999 MHz");
    LblR1 = valueBox(this, "LblR1", "R counter Value", "999");
    PFDRef = valueBox(this, "PFDRef", "PFD Reference", "99.99999 MHz");
    VCOFreq = valueBox(this, "VCOFreq", "VCO Frequency", "9999.999999 MHz");
    NINT = valueBox(this, "NINT", "N: Integer Value", "999");
    SynthFreq = valueBox(this, "SynthFreq", "Synth Frequency", "999.999999 MHz");
    RFIN = valueBox(this, "RFIN", "LO Frequency", "999.999999 MHz");
    RFOUT = valueBox(this, "RFOUT", "TX Frequency", "999.999999 MHz");

    // The top row left to right, each block followed by the gap its arrow
    // crosses; a box sits at the top of its block, the block's name under it.
    Blocks& b = blocks_;
    int x = 5;
    auto next = [&x](int width, int y, int height, int gap) {
        const QRect r(x, y, width, height);
        x += width + gap;
        return r;
    };
    auto holding = [](const QLineEdit* box) { return std::max(kBlockWidth, box->width() + 2 * kBlockMargin); };
    b.ref = next(holding(txtVCOout2), 4, 76, 10);
    b.r = next(holding(LblR1), 4, 76, 10);
    b.pfd = next(holding(PFDRef), 4, 76, 17);
    b.loop = next(100, 24, 40, 21);
    b.vco = next(holding(VCOFreq), 4, 76, 23);
    b.div2 = next(44, 24, 40, 42);
    b.node = {x, 44};
    // The N divider under the loop filter, the RF divide-by-2 under the node.
    const int nWidth = holding(NINT);
    b.n = QRect(b.loop.center().x() - nWidth / 2, 156, nWidth, 56);
    b.rfDiv2 = QRect(b.node.x() - 100, 180, 64, 64);

    const QPoint inBlock(kBlockMargin, 4);
    txtVCOout2->move(b.ref.topLeft() + inBlock);
    LblR1->move(b.r.topLeft() + inBlock);
    PFDRef->move(b.pfd.topLeft() + inBlock);
    VCOFreq->move(b.vco.topLeft() + inBlock);
    NINT->move(b.n.topLeft() + inBlock);
    SynthFreq->move(b.vco.x() + kBlockMargin, 232);
    const int outputs = rightOf(b.rfDiv2) + 52;
    RFIN->move(outputs, 192);
    RFOUT->move(outputs, 224);

    // The patches cover the output arrows' heads and the boxes with room to
    // spare; made last, so they lie over the boxes.
    const int patchX = rightOf(b.rfDiv2) + 14;
    const int patchEnd = std::max(rightOf(RFIN->geometry()), rightOf(RFOUT->geometry())) + 19;
    Picture3 = patch(this, "Picture3", {patchX, 184, patchEnd - patchX, 33});
    Picture4 = patch(this, "Picture4", {patchX, 224, patchEnd - patchX, 25});
    const int labelEnd = b.node.x() + 10 + fontMetrics().horizontalAdvance(QString::fromLatin1(kNodeLabel));
    b.size = QSize(std::max(labelEnd, patchEnd) + 9, kHeight);
    setFixedSize(b.size);
}

QSize PllDiagram::sizeHint() const { return blocks_.size; }

void PllDiagram::paintEvent(QPaintEvent*)
{
    const Blocks& b = blocks_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    p.setPen(QPen(palette().text().color(), 1.5));
    const std::pair<QRect, const char*> named[] = {
        {b.ref, "REF TCXO/XTAL"}, {b.r, "\u00f7 R"},   {b.pfd, "PFD / CP"}, {b.loop, "Loop Filter"},
        {b.vco, "VCO"},           {b.div2, "\u00f7 2"}, {b.n, "\u00f7 N"},    {b.rfDiv2, "RF \u00f7 2"},
    };
    for (const auto& [block, label] : named) {
        p.drawRect(block);
        // The name under the box, or centred in a block without one.
        const bool boxed = block.height() > 60;
        const QRect text = boxed ? block.adjusted(0, kBoxHeight + 8, 0, 0) : block;
        p.drawText(text, Qt::AlignCenter, QString::fromUtf8(label));
    }
    // Forward path: reference -> R -> PFD/CP -> loop filter -> VCO -> /2.
    auto forward = [&p](const QRect& from, const QRect& to, int y) { arrow(p, {rightOf(from), y}, {to.x(), y}); };
    forward(b.ref, b.r, 62);
    forward(b.r, b.pfd, 62);
    forward(b.pfd, b.loop, 44);
    forward(b.loop, b.vco, 44);
    forward(b.vco, b.div2, 44);
    // The synthesizer frequency node, with the N divider fed back to the PFD.
    const QPoint node = b.node;
    p.drawLine(QPoint(rightOf(b.div2), node.y()), node);
    p.setBrush(palette().text());
    p.drawEllipse(node, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawText(QRect(node.x() + 10, 30, width() - node.x() - 10, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(kNodeLabel));
    const int feedback = 140;
    const int nX = b.n.center().x();
    p.drawLine(node, QPoint(node.x(), feedback));
    p.drawLine(QPoint(node.x(), feedback), QPoint(nX, feedback));
    arrow(p, {nX, feedback}, {nX, b.n.y()});
    const int pfdX = b.pfd.center().x();
    const int nMiddle = b.n.y() + 28;
    p.drawLine(QPoint(b.n.x(), nMiddle), QPoint(pfdX, nMiddle));
    arrow(p, {pfdX, nMiddle}, {pfdX, b.pfd.y() + b.pfd.height()});
    // RF divide-by-2 to the two outputs.
    const int rfX = b.rfDiv2.center().x();
    p.drawLine(QPoint(node.x(), feedback), QPoint(node.x(), 164));
    p.drawLine(QPoint(node.x(), 164), QPoint(rfX, 164));
    arrow(p, {rfX, 164}, {rfX, b.rfDiv2.y()});
    arrow(p, {rightOf(b.rfDiv2), 202}, {RFIN->x(), 202});
    arrow(p, {rightOf(b.rfDiv2), 234}, {RFOUT->x(), 234});
    // The synthesizer frequency box stands for the node.
    const int synthX = SynthFreq->geometry().center().x();
    p.setPen(QPen(palette().text().color(), 1, Qt::DashLine));
    p.drawLine(QPoint(synthX, feedback), QPoint(synthX, SynthFreq->y()));
}

}  // namespace kxr8857vapp
