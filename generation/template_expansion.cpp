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
// storage that each thread keeps, the digits of a number written straight into
// place, and widened once into the BSTR. Every template that the proposals make is
// ASCII; a template that is not is noticed (ascii() false) and expanded again as
// UTF-16.
class NarrowText {
 public:
  NarrowText() : storage_(Storage()), data_(storage_.data()), capacity_(storage_.size()) {}
  size_t size() const { return size_; }
  void reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  void append(const char16_t* first, const char16_t* last) {
    const auto n = static_cast<size_t>(last - first);
    reserve(size_ + n);
    char* at = data_ + size_;
    char16_t all = 0;
    for (const char16_t* c = first; c != last; ++c) {
      all |= *c;
      *at++ = static_cast<char>(*c);
    }
    ascii_ = ascii_ && all < 0x80;
    size_ += n;
  }
  void append(const char* first, const char* last) {
    reserve(size_ + static_cast<size_t>(last - first));
    size_ = static_cast<size_t>(std::copy(first, last, data_ + size_) - data_);
  }
  // Appends text from at up to the next stop (or its end) in one pass; the position
  // of that stop, or text.size().
  size_t AppendUntil(std::u16string_view text, size_t at, char16_t stop) {
    reserve(size_ + (text.size() - at));
    char* to = data_ + size_;
    char16_t all = 0;
    size_t i = at;
    for (; i < text.size() && text[i] != stop; ++i) {
      all |= text[i];
      *to++ = static_cast<char>(text[i]);
    }
    ascii_ = ascii_ && all < 0x80;
    size_ = static_cast<size_t>(to - data_);
    return i;
  }
  void push_back(char c) {
    reserve(size_ + 1);
    data_[size_++] = c;
  }
  // Room for n more characters at end(), taken by grow().
  char* end(size_t n) {
    reserve(size_ + n);
    return data_ + size_;
  }
  void grow(const char* newEnd) { size_ = static_cast<size_t>(newEnd - data_); }
  bool ascii() const { return ascii_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  static std::string& Storage() {
    thread_local std::string storage;
    return storage;
  }
  void Grow(size_t n) {
    storage_.resize(std::max({n, 2 * storage_.size(), size_t{256}}));
    data_ = storage_.data();
    capacity_ = storage_.size();
  }
  std::string& storage_;
  char* data_;
  size_t capacity_;
  size_t size_ = 0;
  bool ascii_ = true;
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

// Appends templ from at up to its next "%" (or its end) to out; the position of that
// "%", or templ.size().
size_t AppendUntilPercent(std::u16string& out, std::u16string_view templ, size_t at) {
  size_t percent = templ.find(u'%', at);
  if (percent == std::u16string_view::npos) percent = templ.size();
  out.append(templ.data() + at, percent - at);
  return percent;
}

size_t AppendUntilPercent(NarrowText& out, std::u16string_view templ, size_t at) {
  return out.AppendUntil(templ, at, u'%');
}

// Copies templ to out, calling token(out, letter, at) at each "%"; token returns the
// number of template characters after the "%" that it consumed (0 when the "%" does
// not start a token, in which case the "%" is copied as it stands).
template <class Text, class Token>
void Expand(Text& out, std::u16string_view templ, Token token) {
  out.reserve(out.size() + templ.size() + 48);
  size_t at = 0;
  const size_t size = templ.size();
  while (at < size) {
    const size_t percent = AppendUntilPercent(out, templ, at);
    if (percent >= size) break;
    size_t used = percent + 1 < size ? token(out, templ, percent + 1) : 0;
    if (used == 0) out.push_back('%');
    at = percent + 1 + used;
  }
}

template <class Text>
void ExpandMoveInto(Text& out, std::u16string_view templ, const NumberFormats& formats, const MoveValues& values) {
  const NumberFormat coordinate(formats.coordinate), feed(formats.feed);
  Expand(out, templ, [&](Text& text, std::u16string_view t, size_t at) -> size_t {
    switch (t[at]) {
      case u'x': case u'X': AppendNumber(text, coordinate, values.x); return 1;
      case u'y': case u'Y': AppendNumber(text, coordinate, values.y); return 1;
      case u'z': case u'Z': AppendNumber(text, coordinate, values.z); return 1;
      case u'v': case u'V':
      case u'f': case u'F': AppendNumber(text, feed, values.speed); return 1;
      case u'0':
        if (at + 1 < t.size() && (t[at + 1] == u'f' || t[at + 1] == u'F')) {
          AppendTruncated(text, values.speed);
          return 2;
        }
        return 0;
      default: return 0;
    }
  });
}

template <class Text>
void ExpandMeasureInto(Text& out, std::u16string_view templ, const NumberFormats& formats,
                       const MeasureValues& values) {
  const NumberFormat coordinate(formats.coordinate), feed(formats.feed);
  Expand(out, templ, [&](Text& text, std::u16string_view t, size_t at) -> size_t {
    switch (t[at]) {
      case u'x': case u'X': AppendNumber(text, coordinate, values.x); return 1;
      case u'y': case u'Y': AppendNumber(text, coordinate, values.y); return 1;
      case u'z': case u'Z': AppendNumber(text, coordinate, values.z); return 1;
      case u'v': case u'V':
      case u'f': case u'F': AppendNumber(text, feed, values.speed); return 1;
      case u'i': case u'I': AppendNumber(text, kDirection, values.i); return 1;
      case u'j': case u'J': AppendNumber(text, kDirection, values.j); return 1;
      case u'k': case u'K': AppendNumber(text, kDirection, values.k); return 1;
      case u'r': case u'R': AppendNumber(text, coordinate, values.radius); return 1;
      case u'a': case u'A': AppendNumber(text, kAngle, values.angle); return 1;
      case u'p': case u'P': AppendNumber(text, coordinate, values.prehit); return 1;
      default: return 0;
    }
  });
}

// An expansion as a new BSTR, the only allocation.
template <class ExpandInto>
HRESULT ReturnExpansion(BSTR* out, ExpandInto expandInto) {
  if (out == nullptr) return E_POINTER;
  NarrowText text;
  expandInto(text);
  if (!text.ascii()) {
    std::u16string wide;
    expandInto(wide);
    return platform::ReturnBstr(out, wide);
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
  ExpandMoveInto(out, templ, formats, values);
}

std::u16string ExpandMove(std::u16string_view templ, const NumberFormats& formats, const MoveValues& values) {
  std::u16string out;
  ExpandMoveInto(out, templ, formats, values);
  return out;
}

HRESULT ReturnExpandedMove(BSTR* out, std::u16string_view templ, const NumberFormats& formats,
                           const MoveValues& values) {
  return ReturnExpansion(out, [&](auto& text) { ExpandMoveInto(text, templ, formats, values); });
}

void AppendExpandedMeasure(std::u16string& out, std::u16string_view templ, const NumberFormats& formats,
                           const MeasureValues& values) {
  ExpandMeasureInto(out, templ, formats, values);
}

std::u16string ExpandMeasure(std::u16string_view templ, const NumberFormats& formats,
                             const MeasureValues& values) {
  std::u16string out;
  ExpandMeasureInto(out, templ, formats, values);
  return out;
}

HRESULT ReturnExpandedMeasure(BSTR* out, std::u16string_view templ, const NumberFormats& formats,
                              const MeasureValues& values) {
  return ReturnExpansion(out, [&](auto& text) { ExpandMeasureInto(text, templ, formats, values); });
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
