#include "interactive/channel_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/file_path.h"
#include "platform/text.h"

namespace kolvane::interactive {

std::string ToChannelText(std::u16string_view text) {
  std::u16string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) lines.push_back(u'\r');
    lines.push_back(text[i]);
  }
  return platform::ToNarrow(lines);
}

bool FitsNumberField(double value, int decimals) {
  constexpr int kMostDecimals = 17;
  // Seventeen digits or more (or no number at all) never fit; below that the text is
  // short and tells whether rounding carried into one more digit.
  if (!std::isfinite(value) || std::fabs(value) >= 1e16) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, kMostDecimals), value);
  const char* digit = text[0] == '-' ? text + 1 : text;
  int count = 0;
  while (digit[count] >= '0' && digit[count] <= '9') ++count;
  return count <= kNumberFieldDigits;
}

bool AllFitNumberFields(std::initializer_list<double> values, int decimals) {
  for (double value : values)
    if (!FitsNumberField(value, decimals)) return false;
  return true;
}

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

std::filesystem::path ChannelPath(std::u16string_view text) { return platform::FsPath(text); }

std::filesystem::path NarrowChannelPath(std::u16string_view text) { return platform::FsPath(platform::ToNarrow(text)); }

bool WriteChannelFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  bool written = static_cast<bool>(out);
  out.close();
  if (written && !out.fail()) return true;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return false;
}

}  // namespace kolvane::interactive
