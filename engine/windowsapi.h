// The Windows API as the engine's files take it: only the system's core
// (no sockets, no shell), and std::min and std::max left usable.
#pragma once

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
