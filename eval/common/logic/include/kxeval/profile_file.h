// Saving a settings or link configuration file: the writes of one save go to
// the file as one rewrite, and a save that cannot happen says which key and
// why. Every program's settings and link files are written through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kx/profile.h"
#include "kxeval/messages.h"

namespace kxeval {

// The maker's web site that every program's version message names.
inline constexpr std::string_view kMakerWebSite = "www.kxradio.example";

// The box a settings import shows for a file whose [File] Version is not 1
// (also a missing file): nothing was changed.
Message importVersionRefusal();
// The box a settings import shows for a file it does not load: one that
// cannot be read (a FIFO, a device, a folder, no rights) says so as a refused
// save does, "The file "<path>" could not be read: <reason>. Nothing was
// changed."; any other, the version box. Every program's import refuses with it.
Message importRefusal(const std::string& path);

// A key's value as the file holds it (blanks around it dropped), for messages
// that name a value a reader refused: a number beyond what the reader takes
// reads as the file wrote it, not as the wrapped number the reader got.
std::string heldText(const std::string& path, std::string_view section, std::string_view key);

// "Section/key" of a write, as the messages name it.
std::string keyName(const kx::ProfileEntry& entry);

// Every program's settings and link configuration files are written here: the
// writes as one atomic rewrite (the file ends as the same profile writes one
// by one would leave it; keys it does not write stay). Nothing when it worked;
// otherwise one refusal, the one text of a failed save:
//   The file "<path>" could not be written (<section/key>): <reason>. Nothing was changed.
// naming the write that could not be made (the first one when the file itself
// cannot be written) and the writer's reason; the file is left as it was.
Messages writeProfileFile(const std::string& path, const std::vector<kx::ProfileEntry>& writes);

}  // namespace kxeval
