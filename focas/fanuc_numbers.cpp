#include "focas/fanuc_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text.h"

namespace kolvane::focas {

namespace {

constexpr int kMostPlaces = 8;
constexpr int kBinaryMantissaBits = 29;
// Bytes of packed text per macro variable.
constexpr size_t kPackedChunkBytes = 3;

// Drops the digits beyond kMostPlaces: each one by m = (m + 5) / 10, truncating
// toward zero (so negative values round toward zero). Only right for decimal pairs.
void ReduceDecimalPlaces(int64_t& m, int& dec) {
  while (dec > kMostPlaces) {
    m = (m + 5) / 10;
    --dec;
  }
}

// A binary pair with more than kMostPlaces binary places loses the extra ones by
// one rounded division by a power of two, which keeps the value as near as the
// shorter pair can.
void ReduceBinaryPlaces(int64_t& m, int& dec) {
  if (dec <= kMostPlaces) return;
  m = std::llround(std::ldexp(static_cast<double>(m), kMostPlaces - dec));
  dec = kMostPlaces;
}

}  // namespace

double PowerOfTen(int e) {
  if (e < 0) return 1.0 / PowerOfTen(-e);
  double result = 1.0;
  double square = 10.0;
  for (unsigned n = static_cast<unsigned>(e); n != 0; n >>= 1) {
    if (n & 1u) result *= square;
    square *= square;
  }
  return result;
}

std::optional<FanucNumber> EncodeFanuc(double val, int16_t mactype, Mantissa mantissa) {
  if (!std::isfinite(val)) return std::nullopt;
  const int64_t sign = val < 0 ? -1 : 1;
  const double a = std::fabs(val);
  int64_t m;
  int e;
  if (mactype == 0) {
    e = a == 0.0 ? 0 : static_cast<int16_t>(std::trunc(std::log10(a)));
    const double d = a / PowerOfTen(e);
    if (!std::isfinite(d)) return FanucNumber{0, kMostPlaces};  // below 1e-308: rounds to 0 anyway
    m = static_cast<int64_t>(d * 10000000.0 + 0.5);
    const bool trim = mantissa == Mantissa::kShortest || m > 99999999;
    while (trim && m > 0 && m % 10 == 0) {
      m /= 10;
      ++e;
    }
    m *= sign;
    e -= 7;
  } else {
    int x = 0;
    const double f = std::frexp(a, &x);
    m = sign * static_cast<int64_t>(f * 536870912.0 + 0.5);
    e = x - kBinaryMantissaBits;
  }
  int dec = -e;
  if (mactype == 0)
    ReduceDecimalPlaces(m, dec);
  else
    ReduceBinaryPlaces(m, dec);
  return FanucNumber{static_cast<int32_t>(m), static_cast<int16_t>(dec)};
}

double DecodeFanuc(int32_t mcr_val, int16_t dec_val, int16_t mactype) {
  // The scale is the correctly rounded power, whatever the C runtime's pow makes of it
  // (some are several units in the last place off for powers of ten).
  return mcr_val * (mactype == 0 ? PowerOfTen(-dec_val) : std::ldexp(1.0, -dec_val));
}

std::optional<int32_t> RoundToInt(double val) {
  const double rounded = std::trunc(val >= 0 ? val + 0.5 : val - 0.5);
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(rounded);
}

std::string DecodePackedChunk(int32_t mcr_val, int16_t dec_val) {
  int32_t v = mcr_val;
  for (int i = 0; i < dec_val; ++i) v /= 10;
  const int32_t codes[3] = {v % 256, (v / 256) % 256, v / 65536};
  std::string chars;
  for (int32_t code : codes) {
    const char c = static_cast<char>(code);
    if (c == '\0') break;
    chars += c;
  }
  return chars;
}

int32_t EncodePackedChunk(std::string_view bytes) {
  int32_t value = 0;
  int32_t scale = 1;
  for (size_t i = 0; i < kPackedChunkBytes && i < bytes.size(); ++i, scale *= 256)
    value += static_cast<int32_t>(static_cast<unsigned char>(bytes[i])) * scale;
  return value;
}

PackedText EncodePackedText(std::u16string_view text) {
  const std::string narrow = platform::ToNarrow(text);
  PackedText packed;
  packed.length = static_cast<int32_t>(std::min<size_t>(narrow.size(), INT32_MAX));
  for (size_t at = 0; at < narrow.size(); at += kPackedChunkBytes)
    packed.chunks.push_back(EncodePackedChunk(std::string_view(narrow).substr(at, kPackedChunkBytes)));
  return packed;
}

std::optional<ProbeBit> ParseProbeBitString(std::u16string_view text) {
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && platform::IsBlank(text[i])) ++i;
  };
  skip_blanks();
  if (i >= text.size()) return std::nullopt;
  ProbeBit bit{};
  switch (text[i++]) {
    case u'G': bit.area = 0; break;
    case u'F': bit.area = 1; break;
    case u'Y': bit.area = 2; break;
    case u'X': bit.area = 3; break;
    default: return std::nullopt;
  }
  skip_blanks();
  uint32_t address = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
    address = address * 10 + (text[i] - u'0');
    if (address > 0xFFFF) return std::nullopt;
  }
  if (digits == 0 || address == 0) return std::nullopt;
  bit.address = static_cast<uint16_t>(address);
  if (i >= text.size() || text[i++] != u'.') return std::nullopt;
  if (i >= text.size() || text[i] < u'0' || text[i] > u'7') return std::nullopt;
  bit.bit = text[i++] - u'0';
  if (i < text.size() && text[i] >= u'0' && text[i] <= u'9') return std::nullopt;  // "X1.10H"
  skip_blanks();
  if (i >= text.size()) return std::nullopt;
  if (text[i] == u'H')
    bit.seated_when_clear = true;
  else if (text[i] == u'L')
    bit.seated_when_clear = false;
  else
    return std::nullopt;
  ++i;
  skip_blanks();
  if (i != text.size()) return std::nullopt;
  return bit;
}

}  // namespace kolvane::focas
