// BSTRs: length-prefixed, zero-terminated UTF-16 strings allocated with the Sys*
// functions. On POSIX the library provides those functions itself (declared in the
// public header kolvane/bstr.h, defined in bstr_posix.cpp) with the Windows memory
// layout: a 32-bit byte length right before the text. A null BSTR is the empty string.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com.h"
#include "kolvane/bstr.h"  // the Sys* functions (exported by the library on POSIX)

#ifdef _WIN32
// On Windows the Sys* functions take wchar_t text, which is UTF-16 as char16_t is:
// these let the library's char16_t text go to them unchanged. (Templates, so that
// a plain nullptr still means the system's own functions.)
template <class C>
  requires std::same_as<C, char16_t>
inline BSTR SysAllocString(const C* text) {
  return ::SysAllocString(reinterpret_cast<const OLECHAR*>(text));
}
template <class C>
  requires std::same_as<C, char16_t>
inline BSTR SysAllocStringLen(const C* text, UINT length) {
  return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text), length);
}
template <class C>
  requires std::same_as<C, char16_t>
inline UINT SysStringLen(C* text) {
  return ::SysStringLen(reinterpret_cast<BSTR>(text));
}
template <class C>
  requires std::same_as<C, char16_t>
inline void SysFreeString(C* text) {
  ::SysFreeString(reinterpret_cast<BSTR>(text));
}
#endif

namespace kolvane::platform {

// The text of a BSTR as UTF-16; a null BSTR gives an empty view.
inline std::u16string_view BstrView(const OLECHAR* bstr) {
  if (bstr == nullptr) return {};
  return {reinterpret_cast<const char16_t*>(bstr), SysStringLen(const_cast<OLECHAR*>(bstr))};
}

// A new BSTR holding text; the caller owns it. Null only when memory runs out.
inline BSTR AllocBstr(std::u16string_view text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// Stores a new BSTR with text in *out. E_POINTER for a null out, E_OUTOFMEMORY when
// the allocation fails.
inline HRESULT ReturnBstr(BSTR* out, std::u16string_view text) {
  if (out == nullptr) return E_POINTER;
  *out = AllocBstr(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Stores a new BSTR with ascii, text of ASCII characters alone, each widened to its
// UTF-16 unit (four at a time, each byte of a word spread to its own 16-bit lane).
// E_POINTER for a null out, E_OUTOFMEMORY when the allocation fails.
inline HRESULT ReturnAsciiBstr(BSTR* out, std::string_view ascii) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(static_cast<const OLECHAR*>(nullptr), static_cast<UINT>(ascii.size()));
  if (*out == nullptr) return E_OUTOFMEMORY;
  auto* to = reinterpret_cast<char16_t*>(*out);
  const char* from = ascii.data();
  const size_t n = ascii.size();
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= n; i += 4) {
      uint32_t four;
      std::memcpy(&four, from + i, sizeof four);
      uint64_t lanes = four;
      lanes = (lanes | lanes << 16) & 0x0000FFFF0000FFFFu;
      lanes = (lanes | lanes << 8) & 0x00FF00FF00FF00FFu;
      std::memcpy(to + i, &lanes, sizeof lanes);
    }
  }
  for (; i < n; ++i) to[i] = static_cast<unsigned char>(from[i]);
  return S_OK;
}

// Owns one BSTR and frees it at the end of its scope.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text) : value_(AllocBstr(text)) {}
  static Bstr Adopt(BSTR value) {
    Bstr b;
    b.value_ = value;
    return b;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, nullptr);
    }
    return *this;
  }
  ~Bstr() { Reset(); }

  BSTR get() const { return value_; }
  // The address to pass as an output parameter; frees what is held first.
  BSTR* out() {
    Reset();
    return &value_;
  }
  BSTR release() { return std::exchange(value_, nullptr); }
  std::u16string_view view() const { return BstrView(value_); }
  std::u16string str() const { return std::u16string(view()); }
  void Reset() {
    if (value_ != nullptr) SysFreeString(value_);
    value_ = nullptr;
  }

 private:
  BSTR value_ = nullptr;
};

}  // namespace kolvane::platform
