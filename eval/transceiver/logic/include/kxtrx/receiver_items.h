// The list texts of the transceivers' receiver dialogs (advanced demodulator,
// AGC, sync word detection), index = field value.
#pragma once

#include <string>
#include <vector>

namespace kxtrx {

const std::vector<std::string>& agcModeItems();
const std::vector<std::string>& agcGainItems();
const std::vector<std::string>& swdModeItems();
const std::vector<std::string>& syncLengthItems();
const std::vector<std::string>& discriminatorItems();
const std::vector<std::string>& lockModeItems();

}  // namespace kxtrx
