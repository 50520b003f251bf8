#include "kx/forms/filedialog.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace kx::forms {
namespace {

// Icons and type names from what a file is and what it is called, never from
// what it holds. Qt's own provider asks the mime database, which reads a file
// whose name says nothing; reading some files never returns (/proc/kmsg waits
// for the next kernel message, blocking the window for good when the dialog
// lists /proc) and reading others has effects (sysfs attributes).
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile() || info.isRoot())
            return QFileIconProvider::type(info);  // folders, drives, links: no content lookup
        const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimes_;
};

// A dialog's gatherer thread may still hold it while the dialog is being
// destroyed: one for the program's life.
NameOnlyIconProvider &iconProvider()
{
    static auto *provider = new NameOnlyIconProvider;
    return *provider;
}

// Windows wildcard lists use ';' and "*.*" for every file; Qt uses blanks and "*".
QString qtPatterns(const QString &patterns)
{
    QStringList out;
    for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        if (!p.isEmpty())
            out << p;
    }
    return out.isEmpty() ? QStringLiteral("*") : out.join(QLatin1Char(' '));
}

std::optional<CommonDialog::Choice> askUser(const CommonDialog::Request &r, QWidget *parent)
{
    QFileDialog dlg(parent);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setIconProvider(&iconProvider());  // ignored by a dialog without its own widgets: set after the above
    // The writers merge into an existing file rather than replace it, so picking
    // one is the usual way to use them, not a mistake to warn about.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(r.mode == CommonDialog::Mode::Save ? QFileDialog::AcceptSave
                                                         : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.mode == CommonDialog::Mode::Save ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    if (!r.nameFilters.isEmpty()) {
        dlg.setNameFilters(r.nameFilters);
        dlg.selectNameFilter(r.nameFilters.value(r.filterIndex - 1, r.nameFilters.front()));
    }
    if (!r.folder.isEmpty())
        dlg.setDirectory(r.folder);
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    const int index = int(r.nameFilters.indexOf(dlg.selectedNameFilter()));
    return CommonDialog::Choice{dlg.selectedFiles().front(), index < 0 ? r.filterIndex : index + 1};
}

}  // namespace

QStringList qtNameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            continue;  // the trailing "||" of a filter
        const QString qt = qtPatterns(patterns);
        // Qt reads the patterns from the last brackets of the text.
        static const QRegularExpression bracketed(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
        const auto m = bracketed.match(description);
        if (m.hasMatch() && qtPatterns(m.captured(2)) == qt)
            out << m.captured(1) + QLatin1Char('(') + qt + QLatin1Char(')');
        else
            out << (description.isEmpty() ? qt : description) + QStringLiteral(" (") + qt +
                       QLatin1Char(')');
    }
    return out;
}

QString CommonDialog::run(Mode mode, QWidget *parent)
{
    Request r{mode, qtNameFilters(filter_), filterIndex_, fileName_, folder_, defaultSuffix_};
    const auto choice = chooser_ ? chooser_(r) : askUser(r, parent);
    if (!choice || choice->fileName.isEmpty()) {
        fileName_.clear();
        return {};
    }
    fileName_ = choice->fileName;
    filterIndex_ = choice->filterIndex;
    const QFileInfo info(fileName_);
    if (!info.path().isEmpty())
        folder_ = info.absolutePath();
    return fileName_;
}

}  // namespace kx::forms
