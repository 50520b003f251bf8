/*
 * Small builders that give the windows of the program uniformly named controls, and adapters that
 * turn a control's change notice into a call with its value. The builders hand back raw pointers
 * to widgets owned by their Qt parent, so callers do not delete them. ElidedLabel is a label that
 * shortens its text only while painting.
 */
#include "kxevalui/Widgets.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "kx/forms/controls.h"
#include "kx/forms/form.h"

namespace kxeval {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The layout gives the label the width the rest of the window needs; its
    // text's width asks for nothing.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    // text() keeps the full string; only this copy loses its middle, measured anew against the
    // current width at each call.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// Paints the text itself, because QLabel's own painting would draw the unshortened string.
void ElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

QLabel* makePlainLabel(std::string_view text, QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    // Set before the text so that markup is shown as typed: "<b>" appears as three characters.
    l->setTextFormat(Qt::PlainText);
    l->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* makeCloseButton(kx::forms::Form* form, const char* caption, const char* name)
{
    auto* b = named(new QPushButton(QString::fromLatin1(caption), form), name);
    // The form is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(b, &QPushButton::clicked, form, [form] { form->unload(); });
    form->setCancelButton(b);
    return b;
}

QComboBox* makeList(QWidget* parent, const char* name, const std::vector<std::string>& items)
{
    auto* list = named(new QComboBox(parent), name);
    QStringList texts;
    for (const std::string& item : items)
        texts << QString::fromStdString(item);
    kx::forms::fillList(list, texts);
    return list;
}

kx::forms::RegisterCaption* makeCaption(QWidget* parent, const char* name)
{
    auto* label = named(new kx::forms::RegisterCaption(parent), name);
    label->setText(QStringLiteral("ZZZZZZh"));  // until the first assembly
    return label;
}

QScrollBar* makeScroll(QWidget* parent, const char* name, Qt::Orientation orientation, int min,
                       int max, int value)
{
    auto* bar = named(new QScrollBar(orientation, parent), name);
    // The range goes first because Qt clamps a value to the current range: with the default 0 to
    // 99, a value of 200 would be cut to 99.
    bar->setRange(min, max);
    bar->setValue(value);
    kx::forms::takeKeyboard(bar);
    return bar;
}

void onChosen(QComboBox* list, std::function<void(int)> handler)
{
    // The index is read when the change is reported, not when the handler is installed; it is -1
    // if the list has no selection.
    kx::forms::onChange(list, [list, h = std::move(handler)] { h(list->currentIndex()); });
}

void onSelected(QRadioButton* option, std::function<void()> handler)
{
    kx::forms::onChange(option, std::move(handler));
}

void onReleasedValue(QScrollBar* bar, std::function<void(int)> handler)
{
    kx::forms::onChange(bar, [bar, h = std::move(handler)] { h(bar->value()); });
}

}  // namespace kxeval
