// Small builders and look-ups the transmitter programs' windows share.
#pragma once

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include <stdexcept>
#include <string>

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/Widgets.h"

namespace kxtxui::panel {

inline QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    return kxeval::named(new QLabel(text, parent), name);
}

// A sunken label that opens a window when clicked.
inline kx::forms::ClickLabel* clickLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = kxeval::named(new kx::forms::ClickLabel(text, parent), name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// A toggle with its caption on row `row` of a grid.
inline kx::forms::Toggle* toggle(QWidget* parent, QGridLayout* g, int row, const char* name, const QString& text)
{
    auto* t = kxeval::named(new kx::forms::Toggle(parent), name);
    g->addWidget(new QLabel(text, parent), row, 0);
    g->addWidget(t, row, 1);
    return t;
}

// A window the program provided under `name`, as its type.
template <class W>
W& windowOf(kxeval::EvalForms& forms, const char* name)
{
    W* w = forms.windowAs<W>(QString::fromLatin1(name));
    // Every window named here is provided in the program's attach().
    if (!w)
        throw std::logic_error(std::string("window of another type: ") + name);
    return *w;
}

}  // namespace kxtxui::panel
