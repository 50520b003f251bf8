/*
 * Checks how large forms open and what their pictures contain. Hidden forms are rendered to
 * images, and a hidden form's picture is compared with the size at which an equal form opens on
 * screen. The pictures are also saved to temporary folders and read back. Each test calls
 * test::app() before it builds a widget, because widgets need the application.
 */
#include "kx/forms/form.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "qtapp.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kx::forms;

namespace {

// A small form with real content, so that its picture cannot be one flat colour.
struct Sample : Form {
    Sample()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Clock Out Divide Ratio", this));
        auto *sel = new Selector(this);
        sel->setPositionCount(16);
        layout->addWidget(sel);
    }
};

TEST(Screenshot, HiddenWindowIsRenderedAtItsSizeHintAndWrittenAsPng)
{
    test::app();
    Sample w;
    const QImage img = renderWidget(w);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), w.sizeHint().width());
    EXPECT_GE(img.height(), w.sizeHint().height());
    EXPECT_FALSE(w.isVisible());
    // Something was drawn: not every pixel has the same colour.
    const QRgb first = img.pixel(0, 0);
    // Samples every second pixel of every second row and stops at the first one that differs from
    // the top left corner.
    bool varied = false;
    for (int y = 0; y < img.height() && !varied; y += 2)
        for (int x = 0; x < img.width() && !varied; x += 2)
            varied = img.pixel(x, y) != first;
    EXPECT_TRUE(varied);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("sample.png");
    ASSERT_TRUE(saveScreenshot(w, path));
    EXPECT_EQ(QImage(path).size(), img.size());
    // The folders in this path do not exist, and a failed write must come back as false.
    EXPECT_FALSE(saveScreenshot(w, dir.filePath("missing/folder/x.png")));
}

// Contents that would rather have more room than the offscreen screen's two
// thirds (533x400 of 800x600) and can be squeezed: Qt's own first-show sizing
// opens a window of them at less than its size hint.
struct Roomy : QWidget {
    QSize sizeHint() const override { return {700, 450}; }
    QSize minimumSizeHint() const override { return {200, 150}; }
};

// The new widget needs no parent here: adding it to the form's layout makes the form its owner.
struct RoomyForm : Form {
    RoomyForm() { (new QVBoxLayout(this))->addWidget(new Roomy); }
};

TEST(OpeningSize, AWindowOpensWholeAtTheSizeItsPictureShows)
{
    test::app();
    RoomyForm shown;
    shown.show();
    // A second form of the same kind, so that showing the first cannot influence the size of the
    // picture.
    RoomyForm hidden;
    const QImage picture = renderWidget(hidden);
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(picture.size(), shown.size());
    EXPECT_EQ(shown.size(), shown.sizeHint());
}

TEST(OpeningSize, AWindowItsCodeSizedOpensAtThatSize)
{
    test::app();
    RoomyForm w;
    // An explicit size set before the first showing wins over the 700x450 hint, in the picture and
    // on screen alike.
    w.resize(320, 240);
    EXPECT_EQ(renderWidget(w).size(), QSize(320, 240));
    w.show();
    EXPECT_EQ(w.size(), QSize(320, 240));
}

TEST(Screenshot, AShownWindowIsRenderedWithTheLayoutItsLastChangeAskedFor)
{
    test::app();
    Form w;
    auto *layout = new QVBoxLayout(&w);
    auto *group = new QGroupBox("Current Packet Error Rate %", &w);
    auto *rate = new QLabel("0.0", group);
    (new QVBoxLayout(group))->addWidget(rate);
    layout->addWidget(group);
    layout->addWidget(new QLabel("Packets Lost", &w));
    w.show();
    QCoreApplication::processEvents();
    const int before = rate->height();
    // A change between two turns of the event loop only asks for a new layout.
    QFont big = rate->font();
    big.setPointSize(big.pointSize() * 4);
    rate->setFont(big);
    // No events are processed after the font change, so only renderWidget itself can have carried
    // out the pending layout. The picture is not needed, just the label's new height.
    renderWidget(w);
    EXPECT_GE(rate->height(), rate->sizeHint().height());
    EXPECT_GT(rate->height(), before);
}

TEST(Screenshot, EnvironmentChoosesWhetherTestsWriteScreenshots)
{
    test::app();
    Sample w;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Cleared first, since the variable may already be set where the tests run.
    qunsetenv("KX_SCREENSHOT_DIR");
    EXPECT_EQ(screenshotIfRequested(w, "sample"), QString());
    // The "shots" folder does not exist yet, so the call has to create it before it can write.
    qputenv("KX_SCREENSHOT_DIR", dir.filePath("shots").toLocal8Bit());
    const QString path = screenshotIfRequested(w, "sample");
    // The environment belongs to the whole process; the variable is removed before the checks so
    // that later tests do not write pictures.
    qunsetenv("KX_SCREENSHOT_DIR");
    EXPECT_EQ(path, dir.filePath("shots/sample.png"));
    EXPECT_FALSE(QImage(path).isNull());
}

}  // namespace
