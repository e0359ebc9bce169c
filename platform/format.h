// printf-semantics formatting that produces UTF-16.
//
// The generated program text is defined by C printf formats. Format() applies them
// as C does ("%8.4lf", "%4d", "%04x", "%-10s", "%%", "%*d"), takes UTF-16 text for
// "%s" (narrow text is accepted too and widened byte by byte), and returns UTF-16.
// Length modifiers (h, hh, l, ll, L, q, j, z, t) are accepted; h and hh narrow an
// integer as C would. Arguments are typed, so a mismatch cannot read garbage: an
// integer for "%f" is converted to double, a double for "%d" is truncated toward
// zero, a conversion with no argument left formats nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kolvane::platform {

class FormatArg {
 public:
  enum class Kind { kSigned, kUnsigned, kDouble, kText16, kText8, kPointer };

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char>)
  FormatArg(T v) : kind_(Kind::kSigned), i_(v) {}
  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char16_t>)
  FormatArg(T v) : kind_(Kind::kUnsigned), u_(v) {}
  FormatArg(char c) : kind_(Kind::kSigned), i_(static_cast<unsigned char>(c)) {}
  FormatArg(char16_t c) : kind_(Kind::kUnsigned), u_(c) {}
  FormatArg(bool b) : kind_(Kind::kSigned), i_(b ? 1 : 0) {}
  FormatArg(double v) : kind_(Kind::kDouble), d_(v) {}
  FormatArg(float v) : kind_(Kind::kDouble), d_(v) {}
  FormatArg(std::u16string_view s) : kind_(Kind::kText16), s16_(s) {}
  FormatArg(const std::u16string& s) : kind_(Kind::kText16), s16_(s) {}
  FormatArg(const char16_t* s) : kind_(Kind::kText16), s16_(s ? std::u16string_view(s) : std::u16string_view()) {}
  FormatArg(std::string_view s) : kind_(Kind::kText8), s8_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::kText8), s8_(s) {}
  FormatArg(const char* s) : kind_(Kind::kText8), s8_(s ? std::string_view(s) : std::string_view()) {}
  FormatArg(const void* p) : kind_(Kind::kPointer), p_(p) {}

  Kind kind() const { return kind_; }
  int64_t AsSigned() const;
  uint64_t AsUnsigned() const;
  double AsDouble() const;
  std::u16string_view text16() const { return s16_; }
  std::string_view text8() const { return s8_; }
  const void* pointer() const { return p_; }

 private:
  Kind kind_;
  union {
    int64_t i_;
    uint64_t u_;
    double d_;
    const void* p_;
  };
  std::u16string_view s16_;
  std::string_view s8_;
};

// Appends value as printf's "%.<precision>f" writes it (std::to_chars gives the same
// correctly rounded digits, ties to even, "-" on negative values and negative zero).
// Returns false and appends nothing for NaN, the infinities and a number longer
// than 96 characters; those are left to printf.
bool AppendFixedPoint(std::u16string& out, double value, int precision);
bool AppendFixedPoint(std::string& out, double value, int precision);
// The same digits written to buffer, which holds kFixedPointDigits characters: the
// end of the digits, or nullptr when AppendFixedPoint would append nothing.
inline constexpr size_t kFixedPointDigits = 96;
char* FixedPointDigits(char* buffer, double value, int precision);

// Appends the formatted text to out.
void FormatInto(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args);
void FormatInto(std::u16string& out, std::string_view format, std::span<const FormatArg> args);

// Room for the text of format with args: the format and a short number per
// argument, so that most texts are formatted with one allocation.
inline constexpr size_t kFormatRoomPerArgument = 8;

template <class... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  std::u16string out;
  out.reserve(format.size() + kFormatRoomPerArgument * sizeof...(Args));
  FormatInto(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
  return out;
}

template <class... Args>
std::u16string Format(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  std::u16string out;
  out.reserve(format.size() + kFormatRoomPerArgument * sizeof...(Args));
  FormatInto(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
  return out;
}

template <class... Args>
std::u16string Format(const char* format, const Args&... args) {
  return Format(std::string_view(format), args...);
}

template <class... Args>
std::u16string Format(const char16_t* format, const Args&... args) {
  return Format(std::u16string_view(format), args...);
}

template <class... Args>
void AppendFormat(std::u16string& out, std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  FormatInto(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace kolvane::platform
