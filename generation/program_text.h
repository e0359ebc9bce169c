// The pieces of program text that a controller's ProgramTextForm decides: comments,
// program numbers and printed records, as every base operation writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "generation/host_text.h"
#include "machines/program_text_form.h"

namespace kolvane::generation {

// The construct that host text inside a comment of form is (HostText).
HostTextConstruct CommentConstruct(const machines::ProgramTextForm& form);

// A comment of form holding text made safe for it (never refused; no line end).
std::u16string CommentText(const machines::ProgramTextForm& form, std::u16string_view text);

// Program number in form (no line end), whatever its range.
std::u16string ProgramNumberText(const machines::ProgramTextForm& form, int64_t number);

// As ProgramNumberText, or nullopt for a number outside the form's range.
std::optional<std::u16string> CheckedProgramNumberText(const machines::ProgramTextForm& form, int64_t number);

// The number after the program letters of form at the start of text (blanks around
// it trimmed): a number above 0, else nullopt.
std::optional<int32_t> ReadProgramNumber(const machines::ProgramTextForm& form, std::u16string_view text);

// The print statement of form around record.
std::u16string PrintText(const machines::ProgramTextForm& form, std::u16string_view record);

// PrintText and CR LF.
std::u16string PrintLine(const machines::ProgramTextForm& form, std::u16string_view record);

}  // namespace kolvane::generation
