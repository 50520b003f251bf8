/*
 * Lets the user choose a folder and a file name and writes the texts of the registers window's
 * boxes to that file. Form_Load starts in the working directory, and activating a folder entry
 * moves on through setFolder, which brings folder_, the path label and both lists into step.
 * Clicking a file only copies its name into Text1. Command1_Click joins folder_ with that name for
 * the save, so folder_ is the state that browsing and saving share.
 */
#include "kxevalui/frmSaveReg.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kxeval/register_file.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/Widgets.h"
#include "kxevalui/frmRegisters.h"

namespace kxeval {

frmSaveReg::frmSaveReg(EvalProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program), forms_(forms)
{
    setObjectName(QStringLiteral("frmSaveReg"));
    setWindowTitle(QStringLiteral("Save Reg Values"));
    auto* outer = new QVBoxLayout(this);
    Frame1 = kxeval::named(new QGroupBox(QStringLiteral("Frame1"), this), "Frame1");
    auto* g = new QGridLayout(Frame1);
    Dir1Path = kxeval::named(new ElidedLabel(Frame1), "Dir1Path");
    Dir1 = kxeval::named(new QListWidget(Frame1), "Dir1");
    File1 = kxeval::named(new QListWidget(Frame1), "File1");
    Label1 = kxeval::named(new QLabel(QStringLiteral("File Name"), Frame1), "Label1");
    Text1 = kxeval::named(new QLineEdit(QStringLiteral("RegSettings8853.ini"), Frame1), "Text1");
    g->addWidget(Dir1Path, 0, 0, 1, 2);
    g->addWidget(Dir1, 1, 0);
    g->addWidget(File1, 1, 1);
    g->addWidget(Label1, 2, 0);
    g->addWidget(Text1, 2, 1);
    outer->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    Command1 = kxeval::named(new QPushButton(QStringLiteral("Save"), this), "Command1");
    cmdCloseRegSave = kxeval::named(new QPushButton(QStringLiteral("Return to Reg Values"), this), "cmdCloseRegSave");
    setCancelButton(cmdCloseRegSave);
    cmdCloseRegSave->setDefault(true);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdCloseRegSave);
    outer->addLayout(buttons);

    // The item holds a bare name, so it is resolved against folder_. From /a/b the entry ".."
    // gives /a/b/.., which cleanPath in setFolder turns into /a. The path is built before
    // setFolder clears the list and so deletes the item.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setFolder(QDir(folder_).absoluteFilePath(item->text()));
    });
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Text1->setText(item->text()); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdCloseRegSave, &QPushButton::clicked, this, [this] { cmdCloseRegSave_Click(); });
}

void frmSaveReg::Form_Load()
{
    Text1->setText(QStringLiteral("KXR8853Settings.ini"));
    setFolder(QDir::currentPath());
}

void frmSaveReg::setFolder(const QString& folder)
{
    const QDir dir(folder);
    // A folder that no longer exists leaves folder_, the label and both lists as they were.
    if (!dir.exists())
        return;
    folder_ = QDir::cleanPath(dir.absolutePath());
    // A long path is shown shortened; the save uses folder_ itself.
    Dir1Path->setText(QDir::toNativeSeparators(folder_));
    Dir1Path->setToolTip(Dir1Path->text());
    Dir1->clear();
    if (!dir.isRoot())
        Dir1->addItem(QStringLiteral(".."));
    Dir1->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    refreshFiles();
}

void frmSaveReg::refreshFiles()
{
    File1->clear();
    File1->addItems(QDir(folder_).entryList(QDir::Files, QDir::Name));
}

void frmSaveReg::Command1_Click()
{
    // Without a registers window there are no values to save, so the click ends here with no file
    // and no message.
    frmRegisters* registers = forms_.windowAs<frmRegisters>(QStringLiteral("frmRegisters"));
    if (!registers)
        return;
    kxeval::RegisterBoxes boxes;
    // The size of boxes sets the count, so the window's Text needs at least that many entries.
    for (std::size_t n = 0; n < boxes.size(); ++n)
        boxes[n] = registers->Text[n]->text().toStdString();
    const std::string name = Text1->text().toStdString();
    const kxeval::Messages messages =
        kxeval::saveRegisterFile(kxeval::joinPath(folder_.toStdString(), name), name, boxes);
    program_.show(messages);
    // Lists the folder again so that a file just written shows up.
    refreshFiles();
}

void frmSaveReg::cmdCloseRegSave_Click() { unload(); }

}  // namespace kxeval
