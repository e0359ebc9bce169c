// The FANUC number forms: a macro variable's value as the pair (mcr_val, dec_val),
// packed text, and the probe bit string. Pure functions, no FOCAS library calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvane::focas {

struct FanucNumber {
  int32_t mcr_val;
  int16_t dec_val;
  bool operator==(const FanucNumber&) const = default;
};

// How the decimal mantissa is trimmed: kFull keeps eight significant digits and
// drops trailing zeros only when rounding carried into a ninth digit; kShortest
// always drops them.
enum class Mantissa { kFull, kShortest };

// 10^e by repeated squaring (1 / 10^-e for negative e).
double PowerOfTen(int e);

// The pair for val under macro type mactype (0 decimal, other binary); nullopt for
// a NaN or an infinity, which no pair can hold. At most 8 places after the point.
std::optional<FanucNumber> EncodeFanuc(double val, int16_t mactype, Mantissa mantissa);

// mcr_val x 10^-dec_val for type 0, x 2^-dec_val otherwise.
double DecodeFanuc(int32_t mcr_val, int16_t dec_val, int16_t mactype);

// val rounded half away from zero; nullopt when the result is no 32-bit integer
// (a NaN, an infinity, or out of range).
std::optional<int32_t> RoundToInt(double val);

// The characters of one variable of packed text: v = mcr_val scaled down by the
// positive dec_val, c0 = v mod 256, c1 = (v / 256) mod 256, c2 = v / 65536, up to
// the first zero character.
std::string DecodePackedChunk(int32_t mcr_val, int16_t dec_val);

// The value of one variable of packed text as the generated programs write it, the
// inverse of DecodePackedChunk: the first three bytes b0, b1, b2 of bytes (missing
// ones count 0), each read as an unsigned 8-bit number, as b0 + 256 x b1 +
// 65536 x b2 (0 to 16777215). A byte above 127 thus comes back as itself.
int32_t EncodePackedChunk(std::string_view bytes);

// A text packed into macro variables: the value of the length variable and one value
// per chunk of three bytes, the last chunk shorter. The whole text is converted to
// narrow text (the ANSI code page) first, and the length is the number of its bytes,
// which is what the decoder counts: a character that the code page writes with two
// bytes counts two (its bytes may fall into two chunks, which the decoder joins
// again; no character is ever converted in pieces). A character
// that the code page cannot hold becomes "?". An empty text gives length 0 and no
// chunks.
struct PackedText {
  int32_t length = 0;
  std::vector<int32_t> chunks;
  // The variables the text takes: the length variable and the chunks.
  size_t Variables() const { return 1 + chunks.size(); }
};
PackedText EncodePackedText(std::u16string_view text);

// A PMC bit such as "X0004.7H": area code (G 0, F 1, Y 2, X 3), byte address, bit
// 0 to 7, and whether the probe is seated while the bit is 0 (level H) or 1 (L).
struct ProbeBit {
  int16_t area;
  uint16_t address;
  int bit;
  bool seated_when_clear;
  bool operator==(const ProbeBit&) const = default;
};
// Optional blanks, letter, optional blanks, positive decimal address, ".", bit,
// optional blanks, "H" or "L", optional blanks. nullopt when the text is not that.
std::optional<ProbeBit> ParseProbeBitString(std::u16string_view text);

}  // namespace kolvane::focas
