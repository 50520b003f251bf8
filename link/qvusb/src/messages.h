#pragma once

#include <cstdint>
#include <string>

namespace qvusb {

// The text QvUsbGetErrorMessage gives for a result and its detail.
std::string errorText(std::uint32_t code, std::uint32_t detail);

// Copies text into buffer, cut so that at most size bytes including the
// terminating zero are written; nothing when size <= 0 or buffer is null.
void copyCut(const std::string &text, std::int32_t size, char *buffer);

} // namespace qvusb
