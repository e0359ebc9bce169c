#include "platform/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace kolvane::platform {

int64_t FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::kSigned: return i_;
    case Kind::kUnsigned: return static_cast<int64_t>(u_);
    case Kind::kDouble:
      if (std::isnan(d_)) return 0;
      if (d_ >= 9.2e18) return INT64_MAX;
      if (d_ <= -9.2e18) return INT64_MIN;
      return static_cast<int64_t>(d_);
    default: return 0;
  }
}

uint64_t FormatArg::AsUnsigned() const {
  switch (kind_) {
    case Kind::kUnsigned: return u_;
    case Kind::kPointer: return reinterpret_cast<uintptr_t>(p_);
    default: return static_cast<uint64_t>(AsSigned());
  }
}

double FormatArg::AsDouble() const {
  switch (kind_) {
    case Kind::kDouble: return d_;
    case Kind::kSigned: return static_cast<double>(i_);
    case Kind::kUnsigned: return static_cast<double>(u_);
    default: return 0.0;
  }
}

namespace {

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;
  int precision = -1;
  int shortness = 0;  // 1 for h, 2 for hh
  char conversion = 0;
};

// The text of one formatting, gathered in a buffer on the stack and appended to the
// string in few pieces: each literal run, digit and blank is written there without
// the string's bookkeeping. Flush() hands the rest to the string.
class Output {
 public:
  explicit Output(std::u16string& text) : text_(text) {}
  template <class Char>
  void Append(const Char* s, size_t n) {
    if (n > kRoom - used_) {
      AppendAfterFlush(s, n);
      return;
    }
    char16_t* to = buffer_ + used_;
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(s[i]));
    used_ += n;
  }
  void Fill(size_t n, char16_t c) {
    if (n > kRoom - used_) {
      Flush();
      if (n > kRoom) {
        text_.append(n, c);
        return;
      }
    }
    std::fill_n(buffer_ + used_, n, c);
    used_ += n;
  }
  void Push(char16_t c) {
    if (used_ == kRoom) Flush();
    buffer_[used_++] = c;
  }
  void Flush() {
    text_.append(buffer_, used_);
    used_ = 0;
  }

 private:
  static constexpr size_t kRoom = 256;
  // The rare case, kept out of line: the buffer is full.
  template <class Char>
  [[gnu::noinline]] void AppendAfterFlush(const Char* s, size_t n) {
    Flush();
    if (n > kRoom)
      AppendLong(s, n);
    else
      Append(s, n);
  }
  void AppendLong(const char16_t* s, size_t n) { text_.append(s, n); }
  void AppendLong(const char* s, size_t n) {
    while (n > 0) {
      const size_t piece = n < kRoom ? n : kRoom;
      Append(s, piece);
      Flush();
      s += piece, n -= piece;
    }
  }
  std::u16string& text_;
  char16_t buffer_[kRoom];
  size_t used_ = 0;
};

void Pad(Output& out, int count) {
  if (count > 0) out.Fill(static_cast<size_t>(count), u' ');
}

template <class Text>
void AppendText(Output& out, const Spec& spec, Text text) {
  size_t n = text.size();
  if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < n) n = static_cast<size_t>(spec.precision);
  int padding = spec.width > static_cast<int>(n) ? spec.width - static_cast<int>(n) : 0;
  if (!spec.left) Pad(out, padding);
  out.Append(text.data(), n);
  if (spec.left) Pad(out, padding);
}

// The integer of a "%d" or "%i" conversion, narrowed as h and hh narrow it.
int64_t SignedValue(const Spec& spec, const FormatArg& arg) {
  int64_t v = arg.AsSigned();
  if (spec.shortness == 1) v = static_cast<int16_t>(v);
  if (spec.shortness == 2) v = static_cast<signed char>(v);
  return v;
}

// Appends digits padded to the field width with blanks, on the left or (with "-")
// on the right, as printf pads.
void AppendPadded(Output& out, const Spec& spec, const char* digits, size_t n) {
  const int padding = spec.width > static_cast<int>(n) ? spec.width - static_cast<int>(n) : 0;
  if (!spec.left) Pad(out, padding);
  out.Append(digits, n);
  if (spec.left) Pad(out, padding);
}

// The conversions the library's formats use most, "%d" and fixed-point "%.<n>f"
// (with a plain width or "-" at most), without building a format for the C library.
// Other flags, NaN, the infinities and very long numbers are left to printf itself.
// Returns false when it did not format.
bool AppendNumberFast(Output& out, const Spec& spec, const FormatArg& arg) {
  if (spec.plus || spec.space || spec.alt || spec.zero) return false;
  if (spec.conversion == 'd' || spec.conversion == 'i') {
    if (spec.precision >= 0) return false;
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, SignedValue(spec, arg));
    AppendPadded(out, spec, buffer, static_cast<size_t>(r.ptr - buffer));
    return true;
  }
  if (spec.conversion != 'f' && spec.conversion != 'F') return false;
  char buffer[kFixedPointDigits];
  const char* end = FixedPointDigits(buffer, arg.AsDouble(), spec.precision < 0 ? 6 : spec.precision);
  if (end == nullptr) return false;
  AppendPadded(out, spec, buffer, static_cast<size_t>(end - buffer));
  return true;
}

// Formats one numeric conversion into out: the common ones directly, the others
// with the C library.
void AppendNumber(Output& out, const Spec& spec, const FormatArg& arg) {
  if (AppendNumberFast(out, spec, arg)) return;
  char fmt[32];
  char* f = fmt;
  *f++ = '%';
  if (spec.left) *f++ = '-';
  if (spec.plus) *f++ = '+';
  if (spec.space) *f++ = ' ';
  if (spec.alt) *f++ = '#';
  if (spec.zero) *f++ = '0';
  if (spec.width >= 0) f += std::snprintf(f, 12, "%d", spec.width);
  if (spec.precision >= 0) f += std::snprintf(f, 13, ".%d", spec.precision);

  // The argument as the conversion takes it, narrowed once, so that a field too wide
  // for the stack buffer is formatted a second time from the very same value.
  enum class Type { kSigned, kUnsigned, kPointer, kDouble } type;
  long long signedValue = 0;
  unsigned long long unsignedValue = 0;
  switch (spec.conversion) {
    case 'd':
    case 'i': {
      signedValue = SignedValue(spec, arg);
      type = Type::kSigned;
      *f++ = 'l', *f++ = 'l', *f++ = 'd', *f = 0;
      break;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
      uint64_t v = arg.AsUnsigned();
      // A negative signed argument prints as C prints an int of that width.
      if (arg.kind() == FormatArg::Kind::kSigned && arg.AsSigned() < 0 && arg.AsSigned() >= INT32_MIN)
        v = static_cast<uint32_t>(arg.AsSigned());
      if (spec.shortness == 1) v = static_cast<uint16_t>(v);
      if (spec.shortness == 2) v = static_cast<unsigned char>(v);
      unsignedValue = v;
      type = Type::kUnsigned;
      *f++ = 'l', *f++ = 'l', *f++ = spec.conversion, *f = 0;
      break;
    }
    case 'p':
      type = Type::kPointer;
      *f++ = 'p', *f = 0;
      break;
    default:  // f F e E g G a A
      type = Type::kDouble;
      *f++ = spec.conversion, *f = 0;
      break;
  }
  auto print = [&](char* buffer, size_t size) {
    switch (type) {
      case Type::kSigned: return std::snprintf(buffer, size, fmt, signedValue);
      case Type::kUnsigned: return std::snprintf(buffer, size, fmt, unsignedValue);
      case Type::kPointer: return std::snprintf(buffer, size, fmt, arg.pointer());
      case Type::kDouble: break;
    }
    return std::snprintf(buffer, size, fmt, arg.AsDouble());
  };

  char stack[128];
  const int n = print(stack, sizeof stack);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof stack) {
    out.Append(stack, static_cast<size_t>(n));
    return;
  }
  // Very wide fields or huge doubles ("%f" of 1e300) need a bigger buffer.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  print(big.data(), big.size());
  out.Append(big.data(), static_cast<size_t>(n));
}

constexpr int kMaxField = 1 << 20;  // widths and precisions beyond this are clamped

template <class Char>
void FormatImpl(std::u16string& text, std::basic_string_view<Char> format, std::span<const FormatArg> args) {
  Output out(text);
  size_t next = 0;
  auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
  const size_t size = format.size();
  size_t i = 0;
  while (i < size) {
    // Copy the literal run up to the next '%'.
    size_t start = i;
    while (i < size && format[i] != '%') ++i;
    if (i > start) out.Append(format.data() + start, i - start);
    if (i >= size) break;
    size_t specStart = i++;
    // The plainest conversions, most of a program's, without reading flags, width or precision.
    if (i < size && (format[i] == 'd' || format[i] == 's')) {
      const FormatArg* a = take();
      if (a != nullptr && format[i] == 'd') {
        char digits[24];
        out.Append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, a->AsSigned()).ptr - digits));
      } else if (a != nullptr && a->kind() == FormatArg::Kind::kText8) {
        out.Append(a->text8().data(), a->text8().size());
      } else if (a != nullptr) {
        out.Append(a->text16().data(), a->text16().size());
      }
      ++i;
      continue;
    }
    Spec spec;
    for (; i < size; ++i) {
      Char c = format[i];
      if (c == '-') spec.left = true;
      else if (c == '+') spec.plus = true;
      else if (c == ' ') spec.space = true;
      else if (c == '#') spec.alt = true;
      else if (c == '0') spec.zero = true;
      else break;
    }
    if (i < size && format[i] == '*') {
      ++i;
      const FormatArg* w = take();
      int64_t width = w ? w->AsSigned() : 0;
      if (width < 0) spec.left = true, width = -width;
      spec.width = static_cast<int>(width > kMaxField ? kMaxField : width);
    } else {
      while (i < size && format[i] >= '0' && format[i] <= '9') {
        spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (format[i++] - '0');
        if (spec.width > kMaxField) spec.width = kMaxField;
      }
    }
    if (i < size && format[i] == '.') {
      ++i;
      spec.precision = 0;
      if (i < size && format[i] == '*') {
        ++i;
        const FormatArg* p = take();
        int64_t precision = p ? p->AsSigned() : 0;
        spec.precision = precision < 0 ? -1 : static_cast<int>(precision > kMaxField ? kMaxField : precision);
      } else {
        while (i < size && format[i] >= '0' && format[i] <= '9') {
          spec.precision = spec.precision * 10 + (format[i++] - '0');
          if (spec.precision > kMaxField) spec.precision = kMaxField;
        }
      }
    }
    while (i < size) {
      Char c = format[i];
      if (c == 'h') spec.shortness = spec.shortness == 1 ? 2 : 1;
      else if (c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't' || c == 'I' || c == 'w') ;
      else break;
      ++i;
    }
    if (i >= size) {
      // An incomplete conversion at the end is copied as it stands.
      out.Append(format.data() + specStart, size - specStart);
      break;
    }
    Char conv = format[i++];
    spec.conversion = static_cast<char>(conv);
    switch (conv) {
      case '%': out.Push(u'%'); break;
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': case 'p':
        if (const FormatArg* a = take()) AppendNumber(out, spec, *a);
        break;
      case 'c':
      case 'C':
        if (const FormatArg* a = take()) {
          char16_t ch = static_cast<char16_t>(a->AsUnsigned());
          Spec s = spec;
          s.precision = -1;
          AppendText(out, s, std::u16string_view(&ch, 1));
        }
        break;
      case 's':
      case 'S':
        if (const FormatArg* a = take()) {
          if (a->kind() == FormatArg::Kind::kText8) AppendText(out, spec, a->text8());
          else AppendText(out, spec, a->text16());
        }
        break;
      default:
        // Not a conversion: copied unchanged, as the text it is.
        out.Append(format.data() + specStart, i - specStart);
        break;
    }
  }
  out.Flush();
}

}  // namespace

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr uint32_t kIntegerPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};

// "00", "01", ... "99": the digits of a number are written two at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the n last digits of v (leading zeros included) to at[0, n), from the right.
inline void WriteDigits(char* at, uint32_t v, int n) {
  while (n >= 2) {
    n -= 2;
    std::memcpy(at + n, &kDigitPairs[2 * (v % 100)], 2);
    v /= 100;
  }
  if (n == 1) at[0] = static_cast<char>('0' + v);
}

// The number of decimal digits of v (1 for 0): the bit length times log10(2), then
// one comparison with the power of ten it may have missed.
inline int DigitCount(uint32_t v) {
  v |= 1;
  const int estimate = (std::bit_width(v) * 1233) >> 12;
  return estimate + 1 - (v < kIntegerPowersOfTen[estimate] ? 1 : 0);
}

// Writes v without leading zeros; the end of its digits. Numbers of 17 digits and
// more (never a program number's integer part) go to std::to_chars.
inline char* WriteUnsigned(char* at, uint64_t v) {
  constexpr uint32_t kEight = kIntegerPowersOfTen[8];
  if (v < kEight) {
    const int n = DigitCount(static_cast<uint32_t>(v));
    WriteDigits(at, static_cast<uint32_t>(v), n);
    return at + n;
  }
  if (v >= uint64_t{kEight} * kEight) return std::to_chars(at, at + 24, v).ptr;
  const auto high = static_cast<uint32_t>(v / kEight);
  const int n = DigitCount(high);
  WriteDigits(at, high, n);
  WriteDigits(at + n, static_cast<uint32_t>(v % kEight), 8);
  return at + n + 8;
}

// The digits of units / 10^Precision with its Precision decimals (a constant
// divisor, which the compiler turns into a multiplication), two digits at a time:
// the decimals' count is known here, so their pairs are written without a loop.
template <int Precision>
char* WriteScaled(char* at, uint64_t units) {
  constexpr uint64_t scale = kIntegerPowersOfTen[Precision];
  at = WriteUnsigned(at, units / scale);
  if constexpr (Precision > 0) {
    *at++ = '.';
    WriteDigits(at, static_cast<uint32_t>(units % scale), Precision);
  }
  return at + Precision;
}

// The digits of the usual program numbers (at most 9 decimals, the value times
// 10^precision below 2^40) from one product and integers: the product is within
// 2^-14 of the exact one, so unless its fraction lies within 2^-12 of a half the
// exact value rounds to the same integer as the product does (a tie, or a value
// close to one, is left to the exact route). nullptr when it did not write.
char* ShortFixedPointDigits(char* buffer, double value, int precision) {
  if (static_cast<unsigned>(precision) > 9) return nullptr;
  const double scaled = std::fabs(value) * kPowersOfTen[precision];
  if (!(scaled < 0x1p40)) return nullptr;  // also NaN and the infinities
  // The nearest integer to the product, from one addition: 2^52 + scaled lies in
  // [2^52, 2^53), where the doubles are the integers, so the sum rounds the product
  // to its nearest integer (a tie to even), which is then the low bits of the sum.
  // The product's distance from it is exact, and it lies within 2^-12 of a half just
  // when the product's fraction does.
  constexpr double kIntegers = 0x1p52;
  const double sum = scaled + kIntegers;
  const double nearest = sum - kIntegers;
  if (std::fabs(scaled - nearest) >= 0.5 - 0x1p-12) return nullptr;
  const uint64_t units = std::bit_cast<uint64_t>(sum) & ((uint64_t{1} << 52) - 1);
  char* at = buffer;
  if (std::signbit(value)) *at++ = '-';
  switch (precision) {
    case 0: return WriteScaled<0>(at, units);
    case 1: return WriteScaled<1>(at, units);
    case 2: return WriteScaled<2>(at, units);
    case 3: return WriteScaled<3>(at, units);
    case 4: return WriteScaled<4>(at, units);
    case 5: return WriteScaled<5>(at, units);
    case 6: return WriteScaled<6>(at, units);
    case 7: return WriteScaled<7>(at, units);
    case 8: return WriteScaled<8>(at, units);
    default: return WriteScaled<9>(at, units);
  }
}

}  // namespace

char* FixedPointDigits(char* buffer, double value, int precision) {
  if (char* end = ShortFixedPointDigits(buffer, value, precision)) return end;
  if (!std::isfinite(value) || precision < 0 || precision > 40) return nullptr;
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + kFixedPointDigits, value, std::chars_format::fixed, precision);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

bool AppendFixedPoint(std::u16string& out, double value, int precision) {
  char buffer[kFixedPointDigits];
  const char* end = FixedPointDigits(buffer, value, precision);
  if (end == nullptr) return false;
  const size_t n = static_cast<size_t>(end - buffer);
  char16_t wide[kFixedPointDigits];
  for (size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(buffer[i]);
  out.append(wide, n);
  return true;
}

bool AppendFixedPoint(std::string& out, double value, int precision) {
  char buffer[kFixedPointDigits];
  const char* end = FixedPointDigits(buffer, value, precision);
  if (end == nullptr) return false;
  out.append(buffer, static_cast<size_t>(end - buffer));
  return true;
}

void FormatInto(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args) {
  FormatImpl(out, format, args);
}

void FormatInto(std::u16string& out, std::string_view format, std::span<const FormatArg> args) {
  FormatImpl(out, format, args);
}

}  // namespace kolvane::platform
