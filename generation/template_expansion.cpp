// Template expansion: number formats, the MoveTo and Measure token sets, and the
// text functions the dialects share.
#include "generation/template_expansion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kolvane::generation {

namespace {

constexpr bool IsFixedPointFormat(const char* format) {
  return format[0] == '%' && format[1] == '.' && format[2] >= '0' && format[2] <= '9' && format[3] == 'f' &&
         format[4] == '\0';
}

// A number format of this file ("%.4f", "%d" ...) with the decimals of its
// fixed-point form "%.<n>f" (-1 for any other format), read once per expansion
// rather than once per number.
struct NumberFormat {
  constexpr explicit NumberFormat(const char* f) : format(f), decimals(IsFixedPointFormat(f) ? f[2] - '0' : -1) {}
  const char* format;
  int decimals;
};

constexpr NumberFormat kDirection(kDirectionFormat), kAngle(kAngleFormat);

// Appends value formatted with a number format of this file. This is the hot path
// of program generation: a fixed-point format "%.<n>f" goes straight to
// platform::AppendFixedPoint (printf's digits without parsing a format or
// consulting the locale); any other format, NaN, the infinities and numbers too
// long for it go through platform::FormatInto with the format itself.
void AppendNumber(std::u16string& out, NumberFormat format, double value) {
  if (format.decimals >= 0 && platform::AppendFixedPoint(out, value, format.decimals)) return;
  const platform::FormatArg arg(value);
  platform::FormatInto(out, format.format, std::span<const platform::FormatArg>(&arg, 1));
}

// The text of one expansion that is returned as a BSTR, built as narrow text in
// storage that each thread keeps (an ASCII template's expansion is ASCII: its
// literal runs, and numbers' digits written straight into place), then widened
// once into the BSTR.
class NarrowText {
 public:
  explicit NarrowText(std::string& storage) : storage_(storage), data_(storage.data()), capacity_(storage.size()) {}
  void reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  // Appends UTF-16 text that is ASCII (a number's text from the formatter).
  void append(const char16_t* first, const char16_t* last) {
    reserve(size_ + static_cast<size_t>(last - first));
    for (const char16_t* c = first; c != last; ++c) data_[size_++] = static_cast<char>(*c);
  }
  void append(const char* first, const char* last) {
    reserve(size_ + static_cast<size_t>(last - first));
    size_ = static_cast<size_t>(std::copy(first, last, data_ + size_) - data_);
  }
  // Appends the n characters at from, read and written 16 at a time: from must be
  // readable for 15 characters past the run (a split template's runs are).
  void AppendRun(const char* from, size_t n) {
    reserve(size_ + n + 16);
    char* to = data_ + size_;
    for (size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
    size_ += n;
  }
  // Room for n more characters at end(), taken by grow().
  char* end(size_t n) {
    reserve(size_ + n);
    return data_ + size_;
  }
  void grow(const char* newEnd) { size_ = static_cast<size_t>(newEnd - data_); }
  std::string_view view() const { return {data_, size_}; }

 private:
  void Grow(size_t n) {
    storage_.resize(std::max({n, 2 * storage_.size(), size_t{256}}));
    data_ = storage_.data();
    capacity_ = storage_.size();
  }
  std::string& storage_;
  char* data_;
  size_t capacity_;
  size_t size_ = 0;
};

void AppendNumber(NarrowText& out, NumberFormat format, double value) {
  if (format.decimals >= 0) {
    char* at = out.end(platform::kFixedPointDigits);
    if (const char* end = platform::FixedPointDigits(at, value, format.decimals)) {
      out.grow(end);
      return;
    }
  }
  std::u16string text;
  AppendNumber(text, format, value);
  out.append(text.data(), text.data() + text.size());
}

// The speed truncated toward zero as "%d" (saturating, as the formatter does).
template <class Text>
void AppendTruncated(Text& out, double value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, platform::FormatArg(value).AsSigned());
  out.append(digits, r.ptr);
}

// A token of a template: what it stands for, and how many characters it takes after
// its "%" (0: the "%" starts no token and is copied as it stands).
struct Token {
  char kind = 0;  // 'x' 'y' 'z'; 'f' the feed; '0' the truncated speed; 'i' 'j' 'k' 'r' 'a' 'p'
  size_t length = 0;
};

// The tokens that MoveTo and Measure share: the coordinates, and the feed (%v, %f).
Token SharedToken(char16_t letter) {
  switch (letter) {
    case u'x': case u'X': return {'x', 1};
    case u'y': case u'Y': return {'y', 1};
    case u'z': case u'Z': return {'z', 1};
    case u'v': case u'V':
    case u'f': case u'F': return {'f', 1};
    default: return {};
  }
}

// The MoveTo token whose letters begin at t[at], just after a "%".
Token MoveToken(std::u16string_view t, size_t at) {
  if (t[at] == u'0') {
    if (at + 1 < t.size() && (t[at + 1] == u'f' || t[at + 1] == u'F')) return {'0', 2};
    return {};
  }
  return SharedToken(t[at]);
}

// The Measure token whose letters begin at t[at], just after a "%".
Token MeasureToken(std::u16string_view t, size_t at) {
  switch (t[at]) {
    case u'i': case u'I': return {'i', 1};
    case u'j': case u'J': return {'j', 1};
    case u'k': case u'K': return {'k', 1};
    case u'r': case u'R': return {'r', 1};
    case u'a': case u'A': return {'a', 1};
    case u'p': case u'P': return {'p', 1};
    default: return SharedToken(t[at]);
  }
}

// Appends the number of a shared token (see SharedToken) of values, a MoveValues or
// a MeasureValues; false for any other token.
template <class Text, class Values>
bool AppendShared(Text& out, char kind, NumberFormat coordinate, NumberFormat feed, const Values& values) {
  switch (kind) {
    case 'x': AppendNumber(out, coordinate, values.x); return true;
    case 'y': AppendNumber(out, coordinate, values.y); return true;
    case 'z': AppendNumber(out, coordinate, values.z); return true;
    case 'f': AppendNumber(out, feed, values.speed); return true;
    default: return false;
  }
}

// The numbers of one expansion and their formats.
struct MoveNumbers {
  NumberFormat coordinate, feed;
  const MoveValues& values;
  template <class Text>
  void Append(Text& out, char kind) const {
    if (!AppendShared(out, kind, coordinate, feed, values)) AppendTruncated(out, values.speed);  // '0'
  }
};

struct MeasureNumbers {
  NumberFormat coordinate, feed;
  const MeasureValues& values;
  template <class Text>
  void Append(Text& out, char kind) const {
    if (AppendShared(out, kind, coordinate, feed, values)) return;
    switch (kind) {
      case 'i': AppendNumber(out, kDirection, values.i); break;
      case 'j': AppendNumber(out, kDirection, values.j); break;
      case 'k': AppendNumber(out, kDirection, values.k); break;
      case 'r': AppendNumber(out, coordinate, values.radius); break;
      case 'a': AppendNumber(out, kAngle, values.angle); break;
      default: AppendNumber(out, coordinate, values.prehit); break;  // 'p'
    }
  }
};

// Copies templ to out, each token replaced by its number and every other character
// (a "%" that starts no token too) copied as it stands.
template <class Numbers>
void Expand(std::u16string& out, std::u16string_view templ, Token (*tokenOf)(std::u16string_view, size_t),
            const Numbers& numbers) {
  out.reserve(out.size() + templ.size() + 48);
  size_t at = 0;
  const size_t size = templ.size();
  while (at < size) {
    size_t percent = templ.find(u'%', at);
    if (percent == std::u16string_view::npos) percent = size;
    out.append(templ.data() + at, percent - at);
    if (percent >= size) break;
    const Token token = percent + 1 < size ? tokenOf(templ, percent + 1) : Token{};
    if (token.kind == 0) out.push_back(u'%');
    else numbers.Append(out, token.kind);
    at = percent + 1 + token.length;
  }
}

// A template split once into its literal runs (narrow) and its tokens: expanding it
// is then copying the runs and writing the numbers, as a text built by hand is.
struct SplitTemplate {
  Token (*tokenOf)(std::u16string_view, size_t) = nullptr;  // the token set it was split by
  std::u16string source;  // the template's text
  bool ascii = false;     // false: the template is not ASCII, and is expanded as UTF-16
  std::string literals;   // the literal runs one after another, and 16 characters more
  struct Piece {
    size_t literalEnd;  // the run before the token ends here
    char kind;          // the token; 0 after the last run
  };
  std::vector<Piece> pieces;

  void Split(std::u16string_view templ, Token (*set)(std::u16string_view, size_t)) {
    tokenOf = set;
    source.assign(templ);
    literals.clear();
    pieces.clear();
    char16_t all = 0;
    size_t at = 0;
    const size_t size = templ.size();
    while (at < size) {
      const char16_t c = templ[at];
      all |= c;
      const Token token = c == u'%' && at + 1 < size ? tokenOf(templ, at + 1) : Token{};
      if (token.kind == 0) {
        literals.push_back(static_cast<char>(c));
        ++at;
        continue;
      }
      pieces.push_back({literals.size(), token.kind});
      at += 1 + token.length;
    }
    pieces.push_back({literals.size(), 0});
    literals.append(16, '\0');  // read past the last run by NarrowText::AppendRun
    ascii = all < 0x80;
  }
  bool Is(std::u16string_view templ, Token (*set)(std::u16string_view, size_t)) const {
    return tokenOf == set && source.size() == templ.size() &&
           std::memcmp(source.data(), templ.data(), templ.size() * sizeof(char16_t)) == 0;
  }
};

// What each thread keeps for its expansions: the storage of the text being built and
// the templates split lately (a program uses a few templates over and over; a
// template is split again once its text has changed).
struct ExpansionCache {
  static constexpr size_t kSplits = 8;
  std::string text;
  std::array<SplitTemplate, kSplits> splits;
  size_t next = 0;

  const SplitTemplate& SplitOf(std::u16string_view templ, Token (*tokenOf)(std::u16string_view, size_t)) {
    for (const SplitTemplate& s : splits)
      if (s.Is(templ, tokenOf)) return s;
    SplitTemplate& s = splits[next];
    next = (next + 1) % kSplits;
    s.Split(templ, tokenOf);
    return s;
  }
  static ExpansionCache& OfThisThread() {
    thread_local ExpansionCache cache;
    return cache;
  }
};

// An expansion as a new BSTR, the only allocation.
template <class Numbers>
HRESULT ReturnExpansion(BSTR* out, std::u16string_view templ, Token (*tokenOf)(std::u16string_view, size_t),
                        const Numbers& numbers) {
  if (out == nullptr) return E_POINTER;
  ExpansionCache& cache = ExpansionCache::OfThisThread();
  const SplitTemplate& split = cache.SplitOf(templ, tokenOf);
  if (!split.ascii) {
    std::u16string wide;
    Expand(wide, templ, tokenOf, numbers);
    return platform::ReturnBstr(out, wide);
  }
  NarrowText text(cache.text);
  text.reserve(split.literals.size() + 48);
  size_t from = 0;
  for (const SplitTemplate::Piece& piece : split.pieces) {
    text.AppendRun(split.literals.data() + from, piece.literalEnd - from);
    from = piece.literalEnd;
    if (piece.kind != 0) numbers.Append(text, piece.kind);
  }
  return platform::ReturnAsciiBstr(out, text.view());
}

}  // namespace

NumberFormats NumberFormatsFor(const machines::MachineDefinition& record) {
  if (record.InterfaceType == machines::kInterfaceTest) return {"%.6f", "%.2f"};
  if (record.Units == 0) return {"%.4f", "%.2f"};
  return {"%.3f", "%.1f"};
}

void AppendExpandedMove(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                        const MoveValues& values) {
  Expand(out, templ, MoveToken, MoveNumbers{NumberFormat(formats.coordinate), NumberFormat(formats.feed), values});
}

std::u16string ExpandMove(std::u16string_view templ, const NumberFormats& formats, const MoveValues& values) {
  std::u16string out;
  AppendExpandedMove(out, templ, formats, values);
  return out;
}

HRESULT ReturnExpandedMove(BSTR* out, std::u16string_view templ, const NumberFormats& formats,
                           const MoveValues& values) {
  return ReturnExpansion(out, templ, MoveToken,
                         MoveNumbers{NumberFormat(formats.coordinate), NumberFormat(formats.feed), values});
}

void AppendExpandedMeasure(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                           const MeasureValues& values) {
  Expand(out, templ, MeasureToken,
         MeasureNumbers{NumberFormat(formats.coordinate), NumberFormat(formats.feed), values});
}

std::u16string ExpandMeasure(std::u16string_view templ, const NumberFormats& formats,
                             const MeasureValues& values) {
  std::u16string out;
  AppendExpandedMeasure(out, templ, formats, values);
  return out;
}

HRESULT ReturnExpandedMeasure(BSTR* out, std::u16string_view templ, const NumberFormats& formats,
                              const MeasureValues& values) {
  return ReturnExpansion(out, templ, MeasureToken,
                         MeasureNumbers{NumberFormat(formats.coordinate), NumberFormat(formats.feed), values});
}

void ReplaceToken(std::u16string& text, std::u16string_view token, std::u16string_view value) {
  if (token.empty()) return;
  size_t at = text.find(token);
  while (at != std::u16string::npos) {
    text.replace(at, token.size(), value);
    at = text.find(token, at + value.size());
  }
}

namespace {

// The position of the first LF in text from at, or npos: four characters at a time
// (a lane of the word that equals LF becomes zero, and the lowest zero lane is
// found exactly), the rest one by one.
size_t FindLineFeed(std::u16string_view text, size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0001000100010001, kHighBits = 0x8000800080008000, kLineFeeds = 0x000A000A000A000A;
    for (; at + 4 <= text.size(); at += 4) {
      uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      const uint64_t x = word ^ kLineFeeds;
      const uint64_t zero = (x - kOnes) & ~x & kHighBits;
      if (zero != 0) return at + static_cast<size_t>(std::countr_zero(zero)) / 16;
    }
  }
  for (; at < text.size(); ++at)
    if (text[at] == u'\n') return at;
  return std::u16string_view::npos;
}

// Writes the converted line (see ConvertLineTerminator) to `to`, which has room for
// line.size() characters (a conversion only drops characters): the runs up to each
// LF copied whole, as only there can a CR LF pair end. The end of what it wrote.
char16_t* WriteConvertedLine(char16_t* to, std::u16string_view line, int32_t lineTerminater) {
  char16_t* const begin = to;
  size_t at = 0;
  while (at < line.size()) {
    const size_t lf = FindLineFeed(line, at);
    const size_t end = lf == std::u16string_view::npos ? line.size() : lf;
    std::memcpy(to, line.data() + at, (end - at) * sizeof(char16_t));
    to += end - at;
    if (end == line.size()) break;
    if (lineTerminater == 2) {
      // CR LF loses its LF; the CR then pairs with a following LF again.
      if (to == begin || to[-1] != u'\r') *to++ = u'\n';
    } else {
      // CR LF loses its CR; a CR before that one then pairs with the LF again.
      while (to != begin && to[-1] == u'\r') --to;
      *to++ = u'\n';
    }
    at = end + 1;
  }
  return to;
}

}  // namespace

std::u16string ConvertLineTerminator(std::u16string_view line, int32_t lineTerminater) {
  if (lineTerminater == 1) return std::u16string(line);
  std::u16string out(line.size(), u'\0');
  out.resize(static_cast<size_t>(WriteConvertedLine(out.data(), line, lineTerminater) - out.data()));
  return out;
}

HRESULT ReturnConvertedLine(BSTR* out, std::u16string_view line, int32_t lineTerminater) {
  if (lineTerminater == 1) return platform::ReturnBstr(out, line);
  thread_local std::u16string text;  // kept, so that the BSTR is the only allocation
  if (text.size() < line.size()) text.resize(std::max(line.size(), 2 * text.size()));
  const char16_t* end = WriteConvertedLine(text.data(), line, lineTerminater);
  return platform::ReturnBstr(out, std::u16string_view(text.data(), static_cast<size_t>(end - text.data())));
}

std::u16string EdgeMeasureTemplate(int32_t macroBase, int32_t offset) {
  std::u16string out = platform::Format("G65P%4d", static_cast<int64_t>(macroBase) + offset);
  out += u"X%xY%yZ%zI%iJ%jK%k";
  return out;
}

}  // namespace kolvane::generation
