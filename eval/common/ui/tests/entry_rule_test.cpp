// The entry rule on a box of its own: a handler that takes 5 to 500, refuses
// smaller numbers with a refusal held for the box, and shows a message of its
// own at once for larger ones (as the programs' own messages do).
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "kx/forms/messages.h"
#include "kxeval/messages.h"
#include "kxevalui/Editing.h"
#include "kxevalui/harness.h"
#include "kxevalui/typing.h"

namespace {

using kxeval::testing::emptyBox;
using kxeval::testing::leaveBox;
using kxeval::testing::typeInto;

struct RateWindow {
    RateWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        box = new QLineEdit(QStringLiteral("10"), &window);
        update = new QPushButton(QStringLiteral("Update"), &window);
        layout->addWidget(box);
        layout->addWidget(update);
        kxeval::onEntry(box, "Data Rate", [this] { changed(); });
        kxeval::leaveEntriesOnButtons(&window);
        QObject::connect(update, &QPushButton::clicked, [this] { written.push_back(box->text().toStdString()); });
        save = new QAction(QStringLiteral("Save"), &window);
        kxeval::leaveEntriesFirst(save);
        QObject::connect(save, &QAction::triggered, [this] { written.push_back(box->text().toStdString()); });
    }
    void show(const kxeval::Message& m)
    {
        if (!kxeval::holdForEntry(m))
            kx::forms::showMessage(QString::fromStdString(m.text));
    }
    void changed()
    {
        ++runs;
        bool ok = false;
        const double v = box->text().toDouble(&ok);
        if (!ok) {
            kxeval::entryNotTaken(box);
        } else if (v < 5) {
            show(kxeval::entryRefusal("The rate is below 5."));
        } else if (v > 500) {
            show(kxeval::refusal("Rate too large"));
        } else {
            rate = v;
        }
    }
    bool red() const { return box->palette().color(QPalette::Text) == QColor(Qt::red); }

    kx::forms::MessageRecorder messages;
    bool app = (kxeval::testing::ensureApp(), true);
    QWidget window;
    QLineEdit* box;
    QPushButton* update;
    QAction* save;
    double rate = 10;
    int runs = 0;
    std::vector<std::string> written;
};

TEST(EntryRule, PartialEntriesAreMarkedAndNeverInterruptTyping)
{
    RateWindow w;
    emptyBox(w.box);
    EXPECT_TRUE(kxeval::entryMarked(w.box));
    typeInto(w.box, "1");
    EXPECT_TRUE(kxeval::entryMarked(w.box));
    EXPECT_TRUE(w.red());
    EXPECT_EQ(w.box->toolTip(), "The rate is below 5.");
    typeInto(w.box, "9.2");
    EXPECT_EQ(w.box->text(), "19.2");
    EXPECT_FALSE(kxeval::entryMarked(w.box));
    EXPECT_FALSE(w.red());
    EXPECT_EQ(w.box->toolTip(), "");
    EXPECT_EQ(w.rate, 19.2);
    EXPECT_EQ(w.messages.count(), 0u);
    // A message of the program's own keeps its moment; the box is marked too.
    emptyBox(w.box);
    typeInto(w.box, "600");
    ASSERT_EQ(w.messages.count(), 1u);
    EXPECT_EQ(w.messages.last().text, "Rate too large");
    EXPECT_TRUE(kxeval::entryMarked(w.box));
    EXPECT_EQ(kxeval::textInEffect(w.box), "60");
}

TEST(EntryRule, LeavingAMarkedBoxReturnsItToTheValueInEffect)
{
    RateWindow w;
    emptyBox(w.box);
    typeInto(w.box, "2");
    const int runs = w.runs;
    leaveBox(w.box);
    EXPECT_EQ(w.box->text(), "10");
    EXPECT_FALSE(kxeval::entryMarked(w.box));
    EXPECT_FALSE(w.red());
    EXPECT_EQ(w.runs, runs) << "the value in effect is not worked out again";
    ASSERT_EQ(w.messages.count(), 1u);
    EXPECT_EQ(w.messages.last().text.toStdString(),
              "Data Rate: \"2\" was not taken. The rate is below 5. The box shows the value in effect, \"10\", again.");
    leaveBox(w.box);
    EXPECT_EQ(w.messages.count(), 1u) << "a box in effect leaves quietly";
}

// A box or menu opening over the window (a message box, the box's own context
// menu) takes the focus away without the user leaving: the refused text stays
// marked for the user to mend. Tab, a click elsewhere or a shortcut leaves.
TEST(EntryRule, OnlyTheUserLeavingReturnsAMarkedBox)
{
    struct Case {
        const char* what;
        Qt::FocusReason reason;
        bool leaves;
    };
    const Case cases[] = {
        {"a popup (context menu)", Qt::PopupFocusReason, false},
        {"another window made active", Qt::ActiveWindowFocusReason, false},
        {"Tab", Qt::TabFocusReason, true},
        {"Shift+Tab", Qt::BacktabFocusReason, true},
        {"a mouse click elsewhere", Qt::MouseFocusReason, true},
        {"a shortcut", Qt::ShortcutFocusReason, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RateWindow w;
        emptyBox(w.box);
        typeInto(w.box, "2");
        leaveBox(w.box, c.reason);
        EXPECT_EQ(w.box->text().toStdString(), c.leaves ? "10" : "2");
        EXPECT_EQ(kxeval::entryMarked(w.box), !c.leaves);
        EXPECT_EQ(w.red(), !c.leaves);
        EXPECT_EQ(w.messages.count(), c.leaves ? 1u : 0u);
    }
}

TEST(EntryRule, CommandsReadOnlyTheValueInEffect)
{
    struct Case {
        const char* what;
        std::function<void(RateWindow&)> command;
    };
    const Case cases[] = {
        {"button", [](RateWindow& w) { w.update->click(); }},
        {"menu entry", [](RateWindow& w) { w.save->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RateWindow w;
        emptyBox(w.box);
        typeInto(w.box, "600");
        ASSERT_EQ(w.messages.count(), 1u);
        c.command(w);
        EXPECT_EQ(w.written, std::vector<std::string>{"60"});
        EXPECT_EQ(w.box->text(), "60");
        EXPECT_EQ(w.messages.count(), 2u);
        EXPECT_EQ(w.rate, 60);
    }
}

TEST(EntryRule, ATextSetByCodeStandsAndATakenTextCanComeFromElsewhere)
{
    RateWindow w;
    emptyBox(w.box);
    typeInto(w.box, "3");
    {
        const QSignalBlocker quiet(w.box);
        w.box->setText(QStringLiteral("40"));
    }
    leaveBox(w.box);
    EXPECT_EQ(w.box->text(), "40");
    EXPECT_EQ(w.messages.count(), 0u);

    // Another calculation that read the box took its text.
    emptyBox(w.box);
    typeInto(w.box, "3");
    kxeval::entryTaken(w.box);
    EXPECT_FALSE(kxeval::entryMarked(w.box));
    leaveBox(w.box);
    EXPECT_EQ(w.box->text(), "3");
}


// The box's message joins the program's reasons into its own sentences; a
// reason given without its full stop (as some of the programs' own texts are)
// still ends its sentence, and a reason alone is the mark's tip as given.
TEST(EntryRule, TheLeaveMessageEndsEverySentenceOfItsReasons)
{
    struct Case {
        std::vector<std::string> held;  // refusals held for the box, in order
        std::optional<std::string> why;  // or the handler's own verdict and reason
        std::string reasons;             // what the message says between its own sentences
    };
    const Case cases[] = {
        {{"IF Cal Upper Tone Divide outside of limits"}, {}, " IF Cal Upper Tone Divide outside of limits."},
        {{"The rate is below 5."}, {}, " The rate is below 5."},
        {{"Is the rate below 5?"}, {}, " Is the rate below 5?"},
        {{"Max is 255 (\"255\")"}, {}, " Max is 255 (\"255\")."},
        {{"First limit", "Second limit."}, {}, " First limit. Second limit."},
        {{}, std::string("Not a number"), " Not a number."},
        {{}, std::string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasons);
        kx::forms::MessageRecorder messages;
        kxeval::testing::ensureApp();
        QWidget window;
        auto* box = new QLineEdit(QStringLiteral("10"), &window);
        kxeval::onEntry(box, "Divide", [&] {
            if (box->text() == QLatin1String("10"))
                return;
            for (const std::string& h : c.held)
                ASSERT_TRUE(kxeval::holdForEntry(kxeval::entryRefusal(h)));
            if (c.why)
                kxeval::entryNotTaken(box, *c.why);
        });
        emptyBox(box);
        typeInto(box, "3");
        if (c.held.size() == 1) {
            EXPECT_EQ(box->toolTip().toStdString(), c.held.front());
        }
        leaveBox(box);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().text.toStdString(),
                  "Divide: \"3\" was not taken." + c.reasons + " The box shows the value in effect, \"10\", again.");
    }
}

}  // namespace
