// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace cartivo::pkunzip {

// The DOS-name rule itself is the host's (host/dos_name.h): the launcher names the images it
// places by it too. What is the unpacker's own is reading the names out of an archive.

// The file name without any folder, as an archive entry names it with / or \.
std::string LastComponent(std::string_view entryName);

// The name's characters as Unicode: UTF-8 when the bytes are valid UTF-8, else code page 437,
// the ZIP format's code page for names without the UTF-8 flag.
std::u32string DecodeEntryName(std::string_view bytes);

}  // namespace cartivo::pkunzip
