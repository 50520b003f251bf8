#include "kx/forms/taborder.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kx::forms {

namespace {

// One thing a level of the window places, where it places it (grid cells, a
// position in a row or column, or pixels), with its controls in order.
struct Unit {
    QRect at;
    QList<QWidget *> controls;
};

using Units = std::vector<Unit>;

bool takesTab(const QWidget *w)
{
    // Qt moves the Tab stop of an option group to its selected option by
    // taking TabFocus from the others: each keeps its place for when it is
    // selected.
    if (auto *b = qobject_cast<const QAbstractButton *>(w);
        b && b->isCheckable() && (b->autoExclusive() || b->group()) && b->focusPolicy() != Qt::NoFocus)
        return true;
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// Splits units into bands that nothing placed straddles, along one axis.
std::vector<Units> bands(Units units, bool vertical)
{
    const auto start = [vertical](const Unit &u) { return vertical ? u.at.top() : u.at.left(); };
    const auto end = [vertical](const Unit &u) {
        return vertical ? u.at.top() + u.at.height() : u.at.left() + u.at.width();
    };
    std::stable_sort(units.begin(), units.end(), [&](const Unit &a, const Unit &b) { return start(a) < start(b); });
    std::vector<Units> out;
    int reach = 0;
    for (Unit &u : units) {
        if (out.empty() || start(u) >= reach) {
            out.emplace_back();
            reach = end(u);
        }
        reach = std::max(reach, end(u));
        out.back().push_back(std::move(u));
    }
    return out;
}

// Recursive cut: the preferred direction (rows, or columns) while it splits,
// else the other; what splits neither way is taken top to bottom, left to right.
QList<QWidget *> cut(Units units, bool rowsFirst)
{
    QList<QWidget *> out;
    if (units.size() <= 1) {
        for (const Unit &u : units)
            out += u.controls;
        return out;
    }
    std::vector<Units> parts = bands(units, rowsFirst);
    if (parts.size() <= 1) {
        // Cut the other way only where something straddles the preferred
        // cuts (a frame across both columns below them): neighbouring bands
        // that split the preferred way together stay together.
        std::vector<Units> across = bands(units, !rowsFirst);
        parts.clear();
        for (Units &band : across) {
            if (!parts.empty()) {
                Units joined = parts.back();
                joined.insert(joined.end(), band.begin(), band.end());
                if (bands(joined, rowsFirst).size() > 1) {
                    parts.back() = std::move(joined);
                    continue;
                }
            }
            parts.push_back(std::move(band));
        }
    }
    if (parts.size() > 1) {
        for (Units &part : parts)
            out += cut(std::move(part), rowsFirst);
        return out;
    }
    std::stable_sort(units.begin(), units.end(), [](const Unit &a, const Unit &b) {
        return a.at.top() != b.at.top() ? a.at.top() < b.at.top() : a.at.left() < b.at.left();
    });
    for (const Unit &u : units)
        out += u.controls;
    return out;
}

class Reader {
public:
    QList<QWidget *> inside(QWidget *container, bool frame)
    {
        QList<QWidget *> out;
        const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        if (QLayout *layout = container->layout()) {
            out = ofLayout(layout, frame);
        } else {
            Units units;
            for (QWidget *child : children)
                if (!child->isWindow() && !placed_.contains(child))
                    units.push_back({child->geometry(), control(child, frame)});
            out = cut(std::move(units), frame);
        }
        // What no layout places comes last, in the order it was made.
        for (QWidget *child : children)
            if (!child->isWindow() && !placed_.contains(child))
                out += control(child, frame);
        return out;
    }

private:
    // A control with what it contains: a control's own parts (a list's text
    // box) are its own affair; a frame or plain container is read inside.
    QList<QWidget *> control(QWidget *w, bool frame)
    {
        placed_.insert(w);
        if (w->isWindow())
            return {};
        const bool isFrame = qobject_cast<QGroupBox *>(w) != nullptr;
        QList<QWidget *> out;
        if (takesTab(w))
            out += w;
        if (takesTab(w) && !isFrame)
            return out;
        out += inside(w, frame || isFrame);
        return out;
    }

    QList<QWidget *> ofLayout(QLayout *layout, bool frame)
    {
        auto *grid = qobject_cast<QGridLayout *>(layout);
        auto *box = qobject_cast<QBoxLayout *>(layout);
        Units units;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            Unit u;
            if (QWidget *w = item->widget())
                u.controls = control(w, frame);
            else if (QLayout *inner = item->layout())
                u.controls = ofLayout(inner, frame);
            if (u.controls.isEmpty())
                continue;
            if (grid) {
                int row = 0, column = 0, rows = 1, columns = 1;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                u.at = QRect(column, row, columns, rows);
            } else if (box && (box->direction() == QBoxLayout::LeftToRight ||
                               box->direction() == QBoxLayout::RightToLeft)) {
                const int at = box->direction() == QBoxLayout::LeftToRight ? i : -i;
                u.at = QRect(at, 0, 1, 1);
            } else {
                const int at = box && box->direction() == QBoxLayout::BottomToTop ? -i : i;
                u.at = QRect(0, at, 1, 1);
            }
            units.push_back(std::move(u));
        }
        return cut(std::move(units), frame);
    }

    QSet<QWidget *> placed_;
};

}  // namespace

QList<QWidget *> readingOrder(QWidget *window)
{
    return Reader().inside(window, false);
}

void orderTabsByLayout(QWidget *window)
{
    const QList<QWidget *> order = readingOrder(window);
    if (order.isEmpty())
        return;
    // The chain is a ring through the window, where Tab starts and wraps:
    // put the first control right after the window, so the order does not
    // merely hold round the ring but starts where the reader starts. Qt chains
    // only widgets that take the focus, the window for this one step too.
    const Qt::FocusPolicy policy = window->focusPolicy();
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, order.front());
    window->setFocusPolicy(policy);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace kx::forms
