// The File menu's four file commands. They share the program's one file
// dialog, so the name chosen in one is offered by the next; no title, folder
// or default extension is set, and a name typed without an extension is used
// as typed. Cancel (an empty name) does nothing.
#include "kxtrxui/Main.h"

#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxtrxui {

namespace {

const QString kSettingsFilter = QStringLiteral("Test Files (*.txt)|*.txt");
const QString kLinkFileFilter = QStringLiteral("Test Files (*.ini)|*.ini");

QString ask(kx::forms::CommonDialog& dialog, const QString& filter, bool save, QWidget* parent)
{
    dialog.setFilter(filter);
    dialog.setFilterIndex(1);
    return save ? dialog.showSave(parent) : dialog.showOpen(parent);
}

}  // namespace

void Main::mnuOpen_Click()
{
    const QString name = ask(forms_.fileDialog(), kSettingsFilter, false, this);
    if (!name.isEmpty())
        program_.importSettings(name.toStdString());
}

void Main::mnuSaveSettings_Click()
{
    const QString name = ask(forms_.fileDialog(), kSettingsFilter, true, this);
    if (!name.isEmpty())
        program_.exportSettings(name.toStdString());
}

void Main::mnuSave_Click()
{
    const QString name = ask(forms_.fileDialog(), kLinkFileFilter, true, this);
    if (!name.isEmpty())
        program_.writeHostIni(name.toStdString(), false);
}

void Main::mnuCreatenewini_Click()
{
    const QString name = ask(forms_.fileDialog(), kLinkFileFilter, true, this);
    if (!name.isEmpty())
        program_.writeHostIni(name.toStdString(), true);
}

}  // namespace kxtrxui
