#pragma once

#include "kxeval/testing/recording_board.h"

namespace kxr8857::test {

// The logic tests' board: the link is up unless a test takes it down.
class RecordingBoard : public kxeval::testing::RecordingBoard {
public:
    RecordingBoard() : kxeval::testing::RecordingBoard(true) {}
};

}  // namespace kxr8857::test
