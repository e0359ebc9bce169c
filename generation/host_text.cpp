#include "generation/host_text.h"

#include "platform/format.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::generation {

namespace {

// At most this much of a refused text is quoted in the message.
constexpr size_t kQuotedTextLength = 60;

using platform::IsLineBreak;

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

bool IsCommentConstruct(HostTextConstruct construct) {
  return construct == HostTextConstruct::kParenthesisedComment || construct == HostTextConstruct::kLineComment ||
         construct == HostTextConstruct::kQuotedComment;
}

// The characters besides line breaks that a data construct refuses.
std::u16string_view RefusedCharacters(HostTextConstruct construct) {
  switch (construct) {
    case HostTextConstruct::kParenthesisedText: return u")";
    case HostTextConstruct::kDprntText: return u"][#%";
    case HostTextConstruct::kQuotedString: return u"\"";
    case HostTextConstruct::kPutText: return u"'";
    case HostTextConstruct::kPrintFormatText: return u"\"%";
    case HostTextConstruct::kProgramLine: return u"%";
    case HostTextConstruct::kNcName: return u" \t;";
    default: return u"";
  }
}

std::u16string_view ConstructName(HostTextConstruct construct) {
  switch (construct) {
    case HostTextConstruct::kParenthesisedText: return u"a text in parentheses";
    case HostTextConstruct::kDprntText: return u"a DPRNT text";
    case HostTextConstruct::kQuotedString: return u"a quoted string";
    case HostTextConstruct::kPutText: return u"a PUT text";
    case HostTextConstruct::kPrintFormatText: return u"a print format";
    case HostTextConstruct::kNcName: return u"an NC program name";
    case HostTextConstruct::kSideFileLine: return u"the start of a program line (it marks a side file)";
    default: return u"a program line";
  }
}

std::u16string CharacterName(char16_t c) {
  if (c == u'\r') return u"a line break (carriage return)";
  if (c == u'\n') return u"a line break (line feed)";
  if (c == u' ') return u"a blank";
  if (c == u'\t') return u"a tab";
  if (IsLineBreak(c)) return platform::Format("a line break (U+%04X)", static_cast<unsigned>(c));
  return platform::Format("the character \"%s\"", std::u16string_view(&c, 1));
}

// The text as the message quotes it: on one line, cut after kQuotedTextLength.
std::u16string QuotedText(std::u16string_view text) {
  std::u16string quoted(text.substr(0, kQuotedTextLength));
  for (char16_t& c : quoted)
    if (IsLineBreak(c) || IsControl(c)) c = u' ';
  if (text.size() > kQuotedTextLength) quoted += u"...";
  return quoted;
}

}  // namespace

size_t RefusedHostTextCharacter(std::u16string_view text, HostTextConstruct construct) {
  if (IsCommentConstruct(construct)) return std::u16string_view::npos;
  // "$$" opens a side file, "$~" closes it: refused at the start, the second
  // character named.
  if (construct == HostTextConstruct::kSideFileLine && (text.starts_with(u"$$") || text.starts_with(u"$~")))
    return 1;
  const std::u16string_view refused = RefusedCharacters(construct);
  for (size_t i = 0; i < text.size(); ++i)
    if (IsLineBreak(text[i]) || refused.find(text[i]) != std::u16string_view::npos) return i;
  return std::u16string_view::npos;
}

std::u16string SafeCommentText(std::u16string_view text, HostTextConstruct construct) {
  if (!IsCommentConstruct(construct)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      // CR LF is one line break: its LF gives the blank
    } else if (IsLineBreak(c) || c == u'\t') {
      out += u' ';
    } else if (IsControl(c)) {
      // dropped: no comment can hold it
    } else if (construct == HostTextConstruct::kParenthesisedComment && (c == u'(' || c == u')')) {
      out += c == u'(' ? u'[' : u']';
    } else if (construct == HostTextConstruct::kParenthesisedComment && c == u'%') {
      // dropped: on the tape it ends the program
    } else if (construct == HostTextConstruct::kQuotedComment && c == u'"') {
      out += u'\'';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::u16string> HostText(std::u16string_view operation, std::u16string_view text,
                                       HostTextConstruct construct) {
  if (IsCommentConstruct(construct)) return SafeCommentText(text, construct);
  const size_t at = RefusedHostTextCharacter(text, construct);
  if (at == std::u16string_view::npos) return std::u16string(text);
  platform::ShowUserMessage(
      platform::Format("%s: the text \"%s\" holds %s at position %d, which %s cannot hold. "
                       "Change the text and generate again.",
                       operation, QuotedText(text), CharacterName(text[at]), static_cast<int64_t>(at) + 1,
                       ConstructName(construct)),
      kHostTextMessageCaption);
  return std::nullopt;
}

HRESULT RefusedHostText(BSTR* out) {
  if (out != nullptr) *out = nullptr;
  return E_FAIL;
}

}  // namespace kolvane::generation
