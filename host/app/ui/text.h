// The host's texts are 8-bit Windows-1252 bytes (as its log file holds them);
// these convert at the window's edge.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace hostui {

QString fromCp1252(std::string_view bytes);
// Characters without a Windows-1252 byte become '?'.
std::string toCp1252(const QString& text);

}  // namespace hostui
