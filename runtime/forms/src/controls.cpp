#include "kx/forms/controls.h"

#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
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

namespace {

// Qt's scroll bars invert their keys (made for scrolling a view): on a
// horizontal bar Right would lower the value and move the thumb left. A level
// bar's thumb goes the way the arrow points.
bool arrowStep(QAbstractSlider *bar, QKeyEvent *key)
{
    if (bar->orientation() != Qt::Horizontal || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return false;
    const bool up = (key->key() == Qt::Key_Right) != (bar->layoutDirection() == Qt::RightToLeft);
    bar->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    return true;
}

// The styles draw no focus on a scroll bar: a frame in the highlight colour
// over the bar while it has the focus, so a keyboard user sees where they are.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QAbstractSlider *bar) : QWidget(bar)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// Keys and focus of a bar the user sets.
class BarKeys : public QObject {
public:
    static constexpr const char *name = "kxBarKeys";
    explicit BarKeys(QAbstractSlider *bar) : QObject(bar), mark_(new FocusMark(bar)) { setObjectName(name); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *bar = static_cast<QAbstractSlider *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: return arrowStep(bar, static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
            mark_->setGeometry(bar->rect());
            mark_->setVisible(bar->hasFocus());
            mark_->raise();
            break;
        default: break;
        }
        return false;
    }

private:
    FocusMark *mark_;
};

}  // namespace

void takeKeyboard(QAbstractSlider *bar)
{
    // Qt's scroll bars take no focus: one the user sets could not be reached
    // without a mouse.
    bar->setFocusPolicy(Qt::StrongFocus);
    if (!bar->findChild<QObject *>(QLatin1String(BarKeys::name), Qt::FindDirectChildrenOnly))
        bar->installEventFilter(new BarKeys(bar));
}

void onChange(QAbstractSlider *bar, Handler handler)
{
    // Each arrow or page key is one step that ends at once, like a release.
    bar->setTracking(false);
    takeKeyboard(bar);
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
