#pragma once

// C entry points of the libraries. The Windows builds use stdcall; on x86-64
// Linux there is a single calling convention.
#if defined(_WIN32)
#define FLUV_STDCALL __stdcall
#define FLUV_EXPORT extern "C" __declspec(dllexport)
#else
#define FLUV_STDCALL
#define FLUV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#include <cstdint>

// One-byte Boolean of the exports: only the low byte is defined.
using FluvBool = std::uint8_t;
