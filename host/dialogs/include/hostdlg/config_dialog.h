// "Velmora Configuration": the link configuration dialog. It works on a copy
// of the main dialog's record, name and file path; after exec() returns
// Accepted the program takes record(), name() and path() back.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <string>

#include "host/link_config.h"
#include "hostdlg/commands.h"
#include "hostdlg/config_editor.h"
#include "hostdlg/tooltip_dialog.h"
#include "kx/forms/filedialog.h"

namespace hostdlg {

class CConfigDlg : public CToolTipDlg {
    Q_OBJECT
public:
    CConfigDlg(const host::LinkConfig& record, const std::string& name, const std::string& path,
               HostCommands& commands, kx::forms::CommonDialog& files, QWidget* parent = nullptr);

    const host::LinkConfig& record() const { return editor_.members().record; }
    const std::string& name() const { return editor_.members().name; }
    const std::string& path() const { return editor_.members().path; }
    const ConfigEditor& editor() const { return editor_; }

    // A read-back for this dialog (its replyTo()) arrived.
    void configReadBack(const host::LinkConfig& record);

    // The controls by id, for the program's tests and for tips.
    QLineEdit* box(int id) const;
    QCheckBox* checkBox(int id) const;
    QRadioButton* chipButton(int id) const;
    QComboBox* demoSelectList() const { return demoList_; }
    QComboBox* hoppingList() const { return hoppingList_; }
    QPushButton* button(int id) const;
    QLabel* statusLine() const { return status_; }

protected:
    void enterPressed() override;

private:
    void build();
    BoxTexts readBoxes() const;
    void writeBoxes();
    void applyLists(const ListShow& lists);
    // Shows the outcome; false when the event stopped.
    bool apply(const Outcome& out);

    void OnLoad();
    void OnSave();
    void OnDownload();
    void OnReadBack();
    void OnDemoWrite();
    void OnOK();

    ConfigEditor editor_;
    HostCommands& commands_;
    kx::forms::CommonDialog& files_;
    std::map<int, QLineEdit*> boxes_;
    std::map<int, QCheckBox*> checks_;
    std::map<int, QRadioButton*> chips_;
    std::map<int, QPushButton*> buttons_;
    QComboBox* demoList_ = nullptr;
    QComboBox* hoppingList_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace hostdlg
