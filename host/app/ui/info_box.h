// CInfoBox: the main dialog's log window. Keeps at most limit + 1 lines,
// dropping the oldest, and advances by one line per added line.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "hostapp/log.h"

namespace hostui {

class CInfoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CInfoBox(QWidget* parent = nullptr);

    // text is Windows-1252 bytes.
    void AddLine(const std::string& text);
    void SetLimit(int n);

    int lineCount() const { return static_cast<int>(lines_.size()); }
    const hostapp::LogLines& lines() const { return lines_; }

private:
    // The first line with its line break.
    void removeFirstBlock();

    hostapp::LogLines lines_;
};

}  // namespace hostui
