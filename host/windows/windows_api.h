// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows API without the macros that would rename the host's own calls of the same names
// (FindFirstFile, RemoveDirectory) to their ANSI forms; the host calls the wide forms by name.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef FindFirstFile
#undef RemoveDirectory
