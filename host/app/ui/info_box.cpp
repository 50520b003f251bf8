/*
 * Shows the log as read-only text, with one text block for each line in lines_. That list decides
 * when old lines go, and AddLine and SetLimit repeat its changes in the document to keep the two
 * in step.
 */
#include "info_box.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "text.h"

namespace hostui {

CInfoBox::CInfoBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // An undo history would hold on to lines already removed.
    setUndoRedoEnabled(false);
    // Unwrapped, a block takes one row, so the scroll bar's value is also a line index, as AddLine
    // needs.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void CInfoBox::AddLine(const std::string& text)
{
    // Removal, insertion and scrolling are painted as one change.
    setUpdatesEnabled(false);
    const int first = verticalScrollBar()->value();
    const bool dropped = lines_.addLine(text);
    if (dropped) removeFirstBlock();
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    // An empty document already has one block, which the first line fills.
    if (lines_.size() > 1) c.insertBlock();
    c.insertText(fromCp1252(text));
    verticalScrollBar()->setValue(hostapp::firstVisibleAfterAdd(first, dropped));
    setUpdatesEnabled(true);
}

void CInfoBox::removeFirstBlock()
{
    if (document()->blockCount() < 2) return;
    QTextCursor c(document());
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void CInfoBox::SetLimit(int n)
{
    // If 10 lines are cut to 6, the loop removes four blocks.
    const std::size_t before = lines_.size();
    lines_.setLimit(n);
    for (std::size_t i = lines_.size(); i < before; ++i) removeFirstBlock();
}

}  // namespace hostui
