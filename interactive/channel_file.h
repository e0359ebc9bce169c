// Writing the small narrow-text files of the live-update channels: correction
// programs and request records.
//
// The channels build a file's whole text first and write it in one go, so that a
// file is either written whole or, after a failed write, removed: a truncated
// correction program must never be left for the user to run.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kolvane::interactive {

// The text as the files hold it: narrow 8-bit text in the locale encoding (the
// ANSI code page on Windows), every line ending in one CR LF. A lone "\n" becomes
// CR LF; a "\r\n" stays one CR LF.
std::string ToChannelText(std::u16string_view text);

// True when text holds a CR or an LF. Such text would start a new program block or
// a new request record wherever it is written, so the channels refuse it.
bool HasLineBreak(std::u16string_view text);

// The most digits before the point that a number field of a correction program or
// a request record takes: the 15 decimal digits that a double always holds
// (DBL_DIG). A larger value would print digits that are not its own, into a field
// no controller variable or agent is made for.
inline constexpr int kNumberFieldDigits = 15;

// True when value can go into such a number field written with decimals places
// after the point ("%.*f"): it is finite, and its text, rounded to those places,
// has at most kNumberFieldDigits digits before the point. The channels refuse a
// correction or value for which it is false (E_FAIL) before anything is written.
bool FitsNumberField(double value, int decimals);
// FitsNumberField of every value.
bool AllFitNumberFields(std::initializer_list<double> values, int decimals);

// A path given by the host (UTF-16) as a file-system path. Never throws: a lone
// surrogate becomes U+FFFD.
std::filesystem::path ChannelPath(std::u16string_view text);

// A name as the channel files spell it (ToNarrow, the bytes a request record holds)
// as a file-system path, so that the file is found under the name the record gives.
std::filesystem::path NarrowChannelPath(std::u16string_view text);

// Creates or replaces the file at path with bytes. Returns false when the file
// cannot be opened or written; a regular file that failed part-way is removed.
// Missing directories are not created.
bool WriteChannelFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kolvane::interactive
