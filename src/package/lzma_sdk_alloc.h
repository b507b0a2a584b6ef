// The allocator that the LZMA SDK's coders take, over malloc and free. Only
// the files that call the SDK include this (the SDK's Types.h brings
// <windows.h> along on Windows).
#pragma once

#include <cstdlib>

#include "lzma_sdk/Types.h"

namespace qv {

inline void* LzmaSdkAlloc(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
inline void LzmaSdkFree(void*, void* address) { std::free(address); }
inline ISzAlloc& LzmaSdkAllocator() {
  static ISzAlloc allocator = {LzmaSdkAlloc, LzmaSdkFree};
  return allocator;
}

}  // namespace qv
