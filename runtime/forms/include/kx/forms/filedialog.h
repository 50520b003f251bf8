// The program's common file dialog: one object per program, shared by its file
// commands, so the file name chosen in one is offered by the next.
// Filter is written as the programs write it ("Test Files (*.txt)|*.txt",
// pairs of description and pattern separated by '|'); FilterIndex counts from 1.
// showOpen()/showSave() return the chosen name and leave it in fileName();
// cancel gives an empty name. Tests replace the user with setChooser().
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace kx::forms {

// Qt name filters for a '|'-separated filter ("All Files (*.*)|*.*||" included).
// A pattern "*.*" means every file; a description that already ends with its
// pattern in brackets keeps its text.
QStringList qtNameFilters(const QString &filter);

class CommonDialog {
public:
    enum class Mode { Open, Save };
    struct Request {
        Mode mode;
        QStringList nameFilters;  // as qtNameFilters() gives them
        int filterIndex;          // 1-based, within nameFilters
        QString fileName;         // offered name (the last one chosen)
        QString folder;           // folder of the last choice
        QString defaultSuffix;    // added to a saved name typed without one
    };
    struct Choice {
        QString fileName;
        int filterIndex = 1;
    };
    // Returns the choice, or nothing when the user cancels.
    using Chooser = std::function<std::optional<Choice>(const Request &)>;

    void setFilter(const QString &filter) { filter_ = filter; }
    QString filter() const { return filter_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    int filterIndex() const { return filterIndex_; }
    void setFileName(const QString &name) { fileName_ = name; }
    QString fileName() const { return fileName_; }
    void setDefaultSuffix(const QString &suffix) { defaultSuffix_ = suffix; }

    QString showOpen(QWidget *parent = nullptr) { return run(Mode::Open, parent); }
    QString showSave(QWidget *parent = nullptr) { return run(Mode::Save, parent); }

    // nullptr restores the real dialog.
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // A user who answers every request with the same file (tests, benchmarks).
    static Chooser answering(const QString &fileName, int filterIndex = 1)
    {
        return [fileName, filterIndex](const Request &) { return std::optional<Choice>{{fileName, filterIndex}}; };
    }

private:
    QString run(Mode mode, QWidget *parent);

    QString filter_;
    int filterIndex_ = 1;
    QString fileName_;
    QString folder_;
    QString defaultSuffix_;
    Chooser chooser_;
};

}  // namespace kx::forms
