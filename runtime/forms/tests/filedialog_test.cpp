#include "kx/forms/filedialog.h"
#include "qtapp.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace kx::forms;

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { test::app(); }
};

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

}  // namespace
