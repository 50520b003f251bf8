/*
 * Keeps a list of boards and the index of the one in use. A failed choice drops the earlier one,
 * and current() then hands out none_ instead of an entry from the list.
 */
#include "kxeval/board.h"

#include <utility>

namespace kxeval {

BoardChooser::BoardChooser(std::vector<Entry> boards, int initial) : boards_(std::move(boards))
{
    choose(initial);
}

void BoardChooser::add(std::string name, IBoard* board) { boards_.push_back({std::move(name), board}); }

bool BoardChooser::choose(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < boards_.size() && boards_[static_cast<std::size_t>(index)].board) {
        chosen_ = index;
        return true;
    }
    chosen_ = -1;
    return false;
}

IBoard& BoardChooser::current()
{
    if (chosen_ < 0)
        return none_;
    return *boards_[static_cast<std::size_t>(chosen_)].board;
}

}  // namespace kxeval
