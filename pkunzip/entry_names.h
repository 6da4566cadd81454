// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace cartivo::pkunzip {

// The names of an archive's entries, read as the unpacker needs them; the DOS name each file
// gets is the host's rule (host/dos_name.h), by which the launcher names its images too.

// The file name without any folder, as an archive entry names it with / or \.
std::string LastComponent(std::string_view entryName);

// The name's characters as Unicode: UTF-8 when the bytes are valid UTF-8, else code page 437,
// the ZIP format's code page for names without the UTF-8 flag.
std::u32string DecodeEntryName(std::string_view bytes);

}  // namespace cartivo::pkunzip
