#pragma once

// <windows.h> without its min/max macros and the rarely used parts, the one
// way every file of the program includes it.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
