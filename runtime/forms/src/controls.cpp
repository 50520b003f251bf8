#include "kx/forms/controls.h"

#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kx::forms {

void onChange(QLineEdit *box, Handler handler)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [h = std::move(handler)] { h(); });
}

void onChange(QComboBox *list, Handler handler)
{
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [h = std::move(handler)] { h(); });
}

void onChange(QCheckBox *box, Handler handler)
{
    QObject::connect(box, &QCheckBox::toggled, box, [h = std::move(handler)] { h(); });
}

void onChange(QRadioButton *option, Handler handler)
{
    QObject::connect(option, &QRadioButton::toggled, option, [h = std::move(handler)](bool on) {
        if (on)
            h();
    });
}

void onChange(QAbstractSlider *bar, Handler handler)
{
    bar->setTracking(false);
    QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [h = std::move(handler)] { h(); });
}

void onChange(Toggle *toggle, Handler handler)
{
    QObject::connect(toggle, &Toggle::Toggled, toggle, [h = std::move(handler)] { h(); });
}

void onChange(Selector *selector, Handler handler)
{
    QObject::connect(selector, &Selector::Turned, selector, [h = std::move(handler)] { h(); });
}

void fillList(QComboBox *list, const QStringList &items)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
}

void clearOptions(QWidget *container)
{
    const auto options = container->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (QRadioButton *o : options) {
        // An exclusive group refuses to clear its selected button.
        const bool exclusive = o->autoExclusive();
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(exclusive);
    }
}

}  // namespace kx::forms
