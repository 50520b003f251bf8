#include "kx/forms/controls.h"

#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <memory>

namespace kx::forms {

void onChange(QLineEdit *box, Handler handler)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [h = std::move(handler)] { h(); });
}

void onChange(QComboBox *list, Handler handler)
{
    // A user's pick runs the handler once: through the index change when the
    // pick moves the selection, else (the entry already chosen) through
    // `activated`, which Qt emits right after the change in the same call.
    // The mark lasts until the event loop runs again, so a change made by
    // code is never mistaken for a later pick. A handler that opens a modal
    // window runs the event loop itself: the mark outlives that run, or the
    // pick's `activated` would run the handler a second time.
    struct Pick {
        Handler handler;
        bool changed = false;
        int running = 0;
        bool expired = false;
    };
    auto pick = std::make_shared<Pick>();
    pick->handler = std::move(handler);
    auto expire = [list](const std::shared_ptr<Pick> &p) {
        QTimer::singleShot(0, list, [p] {
            if (p->running > 0)
                p->expired = true;
            else
                p->changed = false;
        });
    };
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [pick, expire] {
        if (!pick->changed) {
            pick->changed = true;
            expire(pick);
        }
        ++pick->running;
        pick->handler();
        if (--pick->running == 0 && pick->expired) {
            pick->expired = false;
            expire(pick);
        }
    });
    QObject::connect(list, &QComboBox::activated, list, [pick] {
        if (pick->changed)
            pick->changed = false;
        else
            pick->handler();
    });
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
