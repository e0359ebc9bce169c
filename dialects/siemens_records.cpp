/*
 * Builds the ORVWRITE line of a result record and works out how long its string will be at run
 * time. OrvStringFits calls OrvStringLength, which cuts the concatenation at each "<<" outside
 * quotes and adds up what PartLength counts for the parts.
 */
#include "dialects/siemens_records.h"

#include <algorithm>

#include "generation/host_text.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::dialects {

namespace {

constexpr std::u16string_view kConcatenation = u"<<";

// Accepts one leading sign, at least one digit and at most one point. "-5." passes; "-", "." and
// "1E5" do not, so they count as expressions.
bool IsNumber(std::u16string_view part) {
  if (!part.empty() && (part.front() == u'-' || part.front() == u'+')) part.remove_prefix(1);
  bool digit = false, point = false;
  for (char16_t c : part) {
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// What one part of the concatenation hands over.
size_t PartLength(std::u16string_view part) {
  part = platform::TrimBlanks(part);
  if (part.size() >= 2 && part.front() == u'"' && part.back() == u'"') return part.size() - 2;
  if (IsNumber(part)) return part.size();
  return std::max(part.size(), kOrvValueWidth);
}

}  // namespace

std::u16string OrvWriteLine(std::u16string_view argument) {
  return platform::Format("ORVWRITE(ORV_FILE,%s)\r\n", argument);
}

// For 4<<" "<<ORVX the parts count 1, 1 and 20, so the total is 22.
size_t OrvStringLength(std::u16string_view argument) {
  size_t total = 0, start = 0;
  bool quoted = false;
  for (size_t i = 0; i < argument.size(); ++i) {
    if (argument[i] == u'"') {
      quoted = !quoted;
    } else if (!quoted && argument.substr(i, kConcatenation.size()) == kConcatenation) {
      total += PartLength(argument.substr(start, i - start));
      // Stops on the second "<"; the loop's own step then moves to the first character of the next
      // part.
      i += kConcatenation.size() - 1;
      start = i + 1;
    }
  }
  return total + PartLength(argument.substr(start));
}

bool OrvStringFits(std::u16string_view operation, std::u16string_view argument) {
  const size_t length = OrvStringLength(argument);
  // Exactly 199 characters still fit.
  if (length <= kOrvStringLength) return true;
  platform::ShowUserMessage(
      platform::Format("%s: the result record would hand over %d characters, more than the %d that the string "
                       "argument of ORVWRITE holds. Shorten the text and generate again.",
                       operation, static_cast<int64_t>(length), static_cast<int64_t>(kOrvStringLength)),
      generation::kHostTextMessageCaption);
  return false;
}

}  // namespace kolvane::dialects
