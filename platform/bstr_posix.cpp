// The Sys* string functions on POSIX, with the Windows layout: a 4-byte length in
// bytes, the UTF-16 text, and a zero terminator. The block is allocated with a
// header so that the pointer handed out is 8-byte aligned like the system's.
#ifndef _WIN32
#include <cstdlib>
#include <cstring>

#include "platform/bstr.h"
#include "platform/export.h"

namespace {

constexpr size_t kHeader = 8;  // 4 bytes of padding, then the 32-bit byte length

}  // namespace

extern "C" {

KOLVANE_EXPORT char16_t* SysAllocStringLen(const char16_t* text, uint32_t length) {
  // The byte length must fit in 32 bits; refuse anything that would not.
  if (length > (0xFFFFFFFFu - kHeader - 2) / 2) return nullptr;
  size_t bytes = size_t{length} * 2;
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + bytes + 2));
  if (block == nullptr) return nullptr;
  uint32_t byteLength = static_cast<uint32_t>(bytes);
  std::memcpy(block + kHeader - 4, &byteLength, 4);
  auto* out = reinterpret_cast<char16_t*>(block + kHeader);
  if (text != nullptr)
    std::memcpy(out, text, bytes);
  else
    std::memset(out, 0, bytes);
  out[length] = 0;
  return out;
}

KOLVANE_EXPORT char16_t* SysAllocString(const char16_t* text) {
  if (text == nullptr) return nullptr;
  uint32_t n = 0;
  while (text[n] != 0) ++n;
  return SysAllocStringLen(text, n);
}

KOLVANE_EXPORT void SysFreeString(char16_t* text) {
  if (text == nullptr) return;
  std::free(reinterpret_cast<unsigned char*>(text) - kHeader);
}

KOLVANE_EXPORT uint32_t SysStringLen(const char16_t* text) {
  if (text == nullptr) return 0;
  uint32_t byteLength;
  std::memcpy(&byteLength, reinterpret_cast<const unsigned char*>(text) - 4, 4);
  return byteLength / 2;
}

}  // extern "C"
#endif
