#include "kx/forms/filedialog.h"
#include "kx/forms/monkey.h"
#include "kxtest/hang_guard.h"
#include "qtapp.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace kx::forms;

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt keeps the folder a file dialog last showed in the user's settings:
        // these tests keep theirs in a folder of their own.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        test::app();
    }
};

// Whether the event loop runs a zero-time timer (within the hang guard).
bool answers()
{
    QEventLoop loop;
    bool answered = false;
    QTimer::singleShot(0, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(kxtest::kHangGuard, &loop, &QEventLoop::quit);
    loop.exec();
    return answered;
}

TEST_F(FileDialogTest, FiltersBecomeQtNameFilters)
{
    struct Case {
        const char *filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Test Files (*.txt)|*.txt", {"Test Files (*.txt)"}},
        {"Settings files (*.ini)|*.ini|All Files (*.*)|*.*||", {"Settings files (*.ini)", "All Files (*)"}},
        {"Logs|*.log;*.txt", {"Logs (*.log *.txt)"}},
        {"Text (*.txt)|*.ini", {"Text (*.txt) (*.ini)"}},  // the pattern, not the text, decides
        {"", {}},
        {"Odd entry without pattern", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qtNameFilters(c.filter), c.expected) << c.filter;
}

// A user who answers the dialogs from a script and remembers what they offered.
struct ScriptedUser {
    std::deque<std::optional<CommonDialog::Choice>> answers;
    std::vector<CommonDialog::Request> seen;
    CommonDialog::Chooser chooser()
    {
        return [this](const CommonDialog::Request &r) {
            seen.push_back(r);
            // A dialog the script did not expect fails the test instead of reading past the script.
            if (answers.empty()) {
                ADD_FAILURE() << "a dialog beyond the script";
                return std::optional<CommonDialog::Choice>{};
            }
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

TEST_F(FileDialogTest, FileNameCarriesOverAndCancelGivesAnEmptyName)
{
    CommonDialog dlg;
    ScriptedUser user;
    user.answers = {CommonDialog::Choice{"/data/run1.txt", 1}, CommonDialog::Choice{"/data/link.ini", 1},
                    std::nullopt, CommonDialog::Choice{"/data/run2.txt", 1}};
    dlg.setChooser(user.chooser());

    dlg.setFilter("Test Files (*.txt)|*.txt");
    dlg.setFilterIndex(1);
    EXPECT_EQ(dlg.showSave(), QStringLiteral("/data/run1.txt"));
    EXPECT_EQ(dlg.fileName(), QStringLiteral("/data/run1.txt"));

    dlg.setFilter("Test Files (*.ini)|*.ini");
    EXPECT_EQ(dlg.showSave(), QStringLiteral("/data/link.ini"));
    EXPECT_EQ(dlg.showOpen(), QString());  // cancelled
    EXPECT_EQ(dlg.fileName(), QString());
    dlg.showOpen();

    ASSERT_EQ(user.seen.size(), 4u);
    EXPECT_EQ(user.seen[0].mode, CommonDialog::Mode::Save);
    EXPECT_EQ(user.seen[0].nameFilters, QStringList{"Test Files (*.txt)"});
    EXPECT_EQ(user.seen[0].fileName, QString());
    EXPECT_EQ(user.seen[1].fileName, QStringLiteral("/data/run1.txt"));  // offered again by the next command
    EXPECT_EQ(user.seen[1].nameFilters, QStringList{"Test Files (*.ini)"});
    EXPECT_EQ(user.seen[2].mode, CommonDialog::Mode::Open);
    EXPECT_EQ(user.seen[2].fileName, QStringLiteral("/data/link.ini"));
    EXPECT_EQ(user.seen[3].fileName, QString());  // nothing chosen last time
    EXPECT_EQ(user.seen[3].folder, QStringLiteral("/data"));  // but its folder is kept
}

TEST_F(FileDialogTest, ChosenFilterBecomesTheFilterIndex)
{
    CommonDialog dlg;
    ScriptedUser user;
    user.answers = {CommonDialog::Choice{"/x/a.bin", 2}};
    dlg.setChooser(user.chooser());
    dlg.setFilter("Settings files (*.ini)|*.ini|All Files (*.*)|*.*||");
    dlg.setFilterIndex(1);
    dlg.showOpen();
    EXPECT_EQ(dlg.filterIndex(), 2);
}

// The host's log file: a name typed without an ending gets ".log", one with
// an ending keeps it.
TEST_F(FileDialogTest, RealDialogAddsTheDefaultSuffixToANameTypedWithoutOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CommonDialog dlg;
    dlg.setFilter("Log Files (*.log)|*.log|All Files (*.*)|*.*||");
    dlg.setDefaultSuffix("log");
    for (const auto &[typed, saved] : {std::pair{"today", "today.log"}, std::pair{"old.txt", "old.txt"}}) {
        const QString name = dir.filePath(typed);
        std::function<void()> answer = [&] {
            auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!fd) {
                QTimer::singleShot(5, answer);
                return;
            }
            fd->selectFile(name);
            static_cast<QDialog *>(fd)->accept();
        };
        QTimer::singleShot(5, answer);
        EXPECT_EQ(dlg.showSave(), dir.filePath(saved)) << typed;
    }
}

TEST_F(FileDialogTest, RealDialogSavesUnderTheTypedNameAsTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CommonDialog dlg;
    dlg.setFilter("Test Files (*.txt)|*.txt|All Files (*.*)|*.*");
    dlg.setFilterIndex(2);
    dlg.setFileName(dir.filePath("first.txt"));

    QStringList shownFilters;
    QString selectedFilter;
    bool save = false;
    std::function<void()> answer = [&] {
        auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!fd) {
            QTimer::singleShot(5, answer);
            return;
        }
        shownFilters = fd->nameFilters();
        selectedFilter = fd->selectedNameFilter();
        save = fd->acceptMode() == QFileDialog::AcceptSave;
        fd->selectFile(dir.filePath("noextension"));
        static_cast<QDialog *>(fd)->accept();
    };
    QTimer::singleShot(5, answer);
    const QString chosen = dlg.showSave();
    EXPECT_TRUE(save);
    EXPECT_EQ(shownFilters, (QStringList{"Test Files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(selectedFilter, QStringLiteral("All Files (*)"));
    EXPECT_EQ(chosen, dir.filePath("noextension"));  // no extension added
    EXPECT_EQ(dlg.filterIndex(), 2);

    std::function<void()> cancel = [&] {
        if (auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            fd->reject();
        else
            QTimer::singleShot(5, cancel);
    };
    QTimer::singleShot(5, cancel);
    EXPECT_EQ(dlg.showOpen(), QString());
}

// The file dialog lists what the kernel shows as files (processes, devices,
// settings) as it lists any folder: by name and kind, never reading a file.
// Reading /proc/kmsg waits for the next kernel message, so a dialog that did
// would stop answering for good; reading sysfs files can have effects.
TEST_F(FileDialogTest, KernelFoldersAreListedWithoutReadingAFile)
{
    // A file whose name says nothing but whose first bytes say what it is: a
    // dialog that reads files to give their type calls it a PDF document.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QFile pdf(data.filePath("report"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    pdf.close();

    struct Listing {
        QString folder;
        std::string step;
        bool loaded = false;
        bool answering = false;
    };
    std::vector<Listing> listings;
    for (const QString &folder : {data.path(), QStringLiteral("/dev"), QStringLiteral("/sys"), QStringLiteral("/proc")})
        listings.push_back({folder, "typing " + folder.toStdString() + "/ in the file name box"});
    QString pdfType = QStringLiteral("(not listed)");
    bool reopenedAnswering = false;
    // A window that stopped answering cannot be recovered from within it: a
    // step that goes on past any load ends the program, naming the steps.
    // Longer than the two waits within a step, so that those report first.
    monkey::Watchdog dog(3 * kxtest::kHangGuard);
    dog.begin(QStringLiteral("opening the dialog"));

    CommonDialog dlg;
    dlg.setFilter("Settings files (*.ini)|*.ini|All Files (*.*)|*.*||");
    dlg.setFilterIndex(2);  // every file shown
    // Qt keeps the folder a dialog ended in for the next one, in the next run too.
    QSettings(QSettings::UserScope, "QtProject")
        .setValue("FileDialog/lastVisited", QUrl::fromLocalFile("/proc").toString());
    std::function<void()> visit = [&] {
        auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!fd) {
            QTimer::singleShot(5, visit);
            return;
        }
        auto *model = fd->findChild<QFileSystemModel *>();
        auto *name = fd->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(model && name);
        for (Listing &l : listings) {
            dog.begin(QString::fromStdString(l.step));
            QEventLoop loop;
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString &path) {
                if (path == l.folder) {
                    l.loaded = true;
                    loop.quit();
                }
            });
            QTimer::singleShot(kxtest::kHangGuard, &loop, &QEventLoop::quit);
            fd->setDirectory(l.folder);
            name->clear();
            QTest::keyClicks(name, l.folder + "/");
            if (!l.loaded)
                loop.exec();
            l.answering = answers();
            if (l.folder == data.path())
                pdfType = model->type(model->index(pdf.fileName()));
        }
        dog.begin(QStringLiteral("closing the dialog"));
        fd->reject();
    };
    // The next dialog starts in the folder the last one ended in.
    std::function<void()> reopened = [&] {
        if (auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            reopenedAnswering = answers();
            dog.begin(QStringLiteral("closing the dialog opened again"));
            fd->reject();
        } else {
            QTimer::singleShot(5, reopened);
        }
    };
    QTimer::singleShot(0, visit);
    dlg.showSave();
    dog.begin(QStringLiteral("opening the dialog again"));
    QTimer::singleShot(0, reopened);
    dlg.showSave();
    dog.end();
    for (const Listing &l : listings) {
        EXPECT_TRUE(l.loaded) << l.step << ": never listed";
        EXPECT_TRUE(l.answering) << l.step << ": the window stopped answering";
    }
    EXPECT_FALSE(pdfType.contains("PDF")) << pdfType.toStdString() << ": the file was read to give its type";
    EXPECT_TRUE(reopenedAnswering);
}

}  // namespace
