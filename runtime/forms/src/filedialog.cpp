#include "kx/forms/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace kx::forms {
namespace {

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
    Request r{mode, qtNameFilters(filter_), filterIndex_, fileName_, folder_};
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
