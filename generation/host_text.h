// Host text in generated programs: one rule for every dialect.
//
// Texts that the host passes in (comments, program headers and names, prompts, probe
// and tip file names, work offset names) are pasted into program lines. Unchecked, a
// comment "check\r\nG0 Z-100" becomes a second block that moves the machine, a
// comment "a) G0 Z-5 (" closes early and the control runs "G0 Z-5", and a prompt
// holding "]" ends its DPRNT early. Every operation that pastes host text passes it
// through HostText with the construct it is pasted into:
//
// - Comment text (text the control ignores) is made safe and never refused: a line
//   break (CR LF counts as one) or a tab becomes a blank, a character that would end
//   or open the comment is replaced by its stand-in, a character the comment cannot
//   hold (a control character) is dropped. The result is exactly one valid comment.
// - Data text (what the host reads back, or what names something) is pasted as it is
//   or refused: a line break, or a character that ends its construct, gives the user a
//   message naming the operation and the character, and the operation fails with
//   E_FAIL and a null output, changing nothing (a silent change would make the host's
//   records mismatch).
//
// Letters, digits, blanks and ".,:;-_=+/*" pass every construct unchanged. A text
// nested in two constructs (a prompt in a DPRNT inside a comment) goes through both.
// Text that is hexadecimal-encoded before it is pasted needs no check. docs/host-text.md
// has the table of constructs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com.h"

namespace kolvane::generation {

enum class HostTextConstruct {
  // ---- Comment text: made safe ----
  // "(text)": "(" becomes "[", ")" becomes "]"; "%" (the tape's end-of-record mark)
  // is dropped.
  kParenthesisedComment,
  // A comment that runs to the end of its line (";text", "*text"): only line breaks.
  kLineComment,
  // Message text inside double quotes ("(MSG,\"text\")", "MSG(\"text\")"): "\""
  // becomes "'".
  kQuotedComment,

  // ---- Data text: refused when it holds a character its construct cannot ----
  // Text inside parentheses: ")" is refused.
  kParenthesisedText,
  // Text printed by DPRNT[...]: "]", "[", "#" (a variable) and "%" are refused.
  kDprntText,
  // A double-quoted string: "\"" is refused.
  kQuotedString,
  // A single-quoted PUT text: "'" is refused.
  kPutText,
  // Text inside a double-quoted print format (FN 16 F-PRINT): "\"" and "%" (which
  // would start a conversion) are refused.
  kPrintFormatText,
  // Text that is (part of) a line of a FANUC-style program (base, Okuma, Mazak,
  // Tosnuc), such as the program number of ProgramHeader, a work offset name or a
  // program id: "%" (the tape's end-of-record mark) is refused.
  kProgramLine,
  // Text that is (part of) a program line of a control that reads no tape mark
  // (Siemens program ids, Acramatic work offset names): only line breaks.
  kPlainLine,
  // A Heidenhain NC program name (ProgramHeader), which also names the side files
  // and their calls: a blank and ";" (which starts a comment) are refused.
  kNcName,
  // A Heidenhain program line (DefaultWorkOffsetName): a line that begins with "$$"
  // or "$~" would open or close a side file, so such a start is refused.
  kSideFileLine,
};

// Caption of the message that refuses a data text.
inline constexpr std::u16string_view kHostTextMessageCaption = u"Kolvane";

// Applies the rule for construct to text, pasted by operation (its interface name,
// used in the message). Returns the text to paste: for a comment construct the text
// made safe (never refused); for a data construct the text unchanged, or nullopt
// after showing the user a message that names operation and the first refused
// character. Changes nothing else.
std::optional<std::u16string> HostText(std::u16string_view operation, std::u16string_view text,
                                       HostTextConstruct construct);

// What an operation returns once HostText has refused one of its texts: sets *out to
// null (when out is not null) and returns E_FAIL.
HRESULT RefusedHostText(BSTR* out);

// The position of the first character that construct refuses in text, or npos (always
// npos for a comment construct). No message.
size_t RefusedHostTextCharacter(std::u16string_view text, HostTextConstruct construct);

// Comment text made safe for construct, as HostText does (text unchanged for a data
// construct). No message.
std::u16string SafeCommentText(std::u16string_view text, HostTextConstruct construct);

}  // namespace kolvane::generation
