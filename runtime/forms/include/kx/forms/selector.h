// Rotary selector knob: positions 0..positionCount()-1 around a knob, each with
// a caption. A caption is set by choosing the position with setSelectionID()
// and then setSelectionCaption(). value() is the position; Turned runs whenever
// it changes, by mouse (click or drag towards a position, wheel), keyboard
// (arrows, Page Up/Down, Home, End) or setValue(); setValue() clamps to the range.
#pragma once

#include <QAbstractSlider>
#include <QStringList>

namespace kx::forms {

class Selector : public QAbstractSlider {
    Q_OBJECT
public:
    explicit Selector(QWidget *parent = nullptr);

    // Positions keep their captions; new ones are captioned with their number.
    void setPositionCount(int count);
    int positionCount() const { return int(captions_.size()); }

    void setSelectionID(int position) { selectionID_ = position; }
    int selectionID() const { return selectionID_; }
    // Caption of the position chosen by setSelectionID(); ignored outside the range.
    void setSelectionCaption(const QString &text);
    QString selectionCaption() const { return caption(selectionID_); }
    QString caption(int position) const { return captions_.value(position); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The position nearest to a point of the widget (what a click there chooses).
    int positionAt(QPointF point) const;

signals:
    void Turned(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double angleOf(int position) const;  // degrees, counter-clockwise from 3 o'clock
    int knobRadius() const;
    int captionRadius() const;

    QStringList captions_;
    int selectionID_ = 0;
};

}  // namespace kx::forms
