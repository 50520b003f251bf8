// The register save window ("Save Reg Values"): a folder list, a file list, a
// name box and Save, which writes the direct register window's boxes to the
// register save file. Only the direct register window's procedure opens it.
#pragma once

#include "kx/forms/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kxeval {

class ElidedLabel;
class EvalForms;
class EvalProgram;

class frmSaveReg : public kx::forms::Form {
    Q_OBJECT
public:
    frmSaveReg(EvalProgram& program, EvalForms& forms);

    void Form_Load() override;
    // The folder whose files File1 lists.
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    void Command1_Click();
    void cmdCloseRegSave_Click();

    QGroupBox* Frame1 = nullptr;
    ElidedLabel* Dir1Path = nullptr;  // the folder the lists show (whole in its tool tip)
    QListWidget* Dir1 = nullptr;    // ".." and the folder's subfolders
    QListWidget* File1 = nullptr;   // the folder's files
    QLabel* Label1 = nullptr;       // "File Name"
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdCloseRegSave = nullptr;

private:
    void refreshFiles();

    EvalProgram& program_;
    EvalForms& forms_;
    QString folder_;
};

}  // namespace kxeval
