/*
 * Plays generated print statements back as text. Each Print function splits its input into lines,
 * picks those that open like its dialect's print statement and expands them into one output
 * string. Numbers come from the caller's map through Value, so an assignment in the program
 * computes nothing: its result has to be in the map already. Fanuc, SiemensReal and Format then
 * decide how a number looks. PrintPutWrite alone carries text over from one line to the next; the
 * others finish each statement by itself.
 */
#include "control_printers.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kolvane::results::testing {

namespace {

// Splits at CR or LF and drops empty pieces, so "A\r\nB" gives two lines, not three. The views
// point into program, whose buffer must outlive them.
std::vector<std::string_view> Lines(std::string_view program) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at <= program.size()) {
    size_t end = program.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = program.size();
    if (end > at) lines.push_back(program.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

double Value(const Values& values, std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) throw std::out_of_range("no value for " + std::string(name));
  return it->second;
}

// The digits are formatted without the sign so that padding can go between the two: -2.5 with a =
// 4, b = 4 zero-padded gives "-0002.5000". A whole part longer than a is printed in full.
std::string Fanuc(double v, int a, int b, FanucNumbers style) {
  const std::string digits = Format("%.*f", b, std::fabs(v));  // "12.5000"
  std::string whole = digits.substr(0, digits.find('.'));
  // With b = 0 the digits hold no point, so whole has taken all of them and the point is added
  // here: 12 prints as "12.".
  std::string fraction = b > 0 ? digits.substr(digits.find('.')) : ".";
  const bool negative = v < 0;
  switch (style) {
    case FanucNumbers::kCompact:
      if (whole == "0" && b > 0) whole.clear();
      return (negative ? "-" : "") + whole + fraction;
    case FanucNumbers::kBlankPadded:
      // The lone zero is removed before padding, so a blank takes its place: 0.25 with a = 4, b =
      // 4 prints one blank for the sign, four for the whole part, then ".2500".
      if (whole == "0" && b > 0) whole.clear();
      while (static_cast<int>(whole.size()) < a) whole.insert(0, " ");
      return (negative ? "-" : " ") + whole + fraction;
    case FanucNumbers::kZeroPadded:
      while (static_cast<int>(whole.size()) < a) whole.insert(0, "0");
      return (negative ? "-" : "+") + whole + fraction;
  }
  return {};
}

// The REAL-to-text conversion of the Siemens control: up to six significant
// decimals, an exponent written "EX" for very small and large values.
std::string SiemensReal(double v) {
  // Zero is also below 1e-4 and needs its own test to stay out of the exponent form. 0.0000125
  // goes in and comes out as "1.250000EX-05".
  if (v != 0 && (std::fabs(v) < 1e-4 || std::fabs(v) >= 1e10)) {
    std::string text = Format("%.6E", v);  // "1.500000E-05"
    text.insert(text.find('E') + 1, "X");
    return text;
  }
  std::string text = Format("%.6f", v);
  while (text.back() == '0') text.pop_back();
  // The point stops the loop above, so 90 goes from "90.000000" to "90." and here to "90", keeping
  // its own zero.
  if (text.back() == '.') text.pop_back();
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring call uses up the list it is given, so it gets a copy and args is still unread
  // for the second call.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<size_t>(n), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

std::string HexText(std::string_view ascii) {
  std::string hex;
  // Where char is signed, a character above 0x7f would be widened as a negative number and print
  // eight digits instead of four.
  for (char c : ascii) hex += Format("%04x", static_cast<unsigned char>(c));
  return hex;
}

std::string PrintDprnt(std::string_view program, const Values& values, FanucNumbers numbers) {
  std::string out;
  for (std::string_view line : Lines(program)) {
    if (!StartsWith(line, "DPRNT[") || line.back() != ']') continue;
    const std::string_view body = line.substr(6, line.size() - 7);
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '*') {
        out += ' ';
      } else if (body[i] == '#') {
        size_t end = body.find('[', i);
        const std::string_view variable = body.substr(i, end - i);
        // Both widths are single digits: "#124[44]" gives a = 4 and b = 4.
        const int a = body[end + 1] - '0', b = body[end + 2] - '0';
        out += Fanuc(Value(values, variable), a, b, numbers);
        i = end + 3;  // the closing "]"
      } else {
        out += body[i];
      }
    }
    out += "\r\n";
  }
  return out;
}

std::string PrintPutWrite(std::string_view program, const Values& values, char separator) {
  std::string out, put;
  for (std::string_view line : Lines(program)) {
    if (StartsWith(line, "PUT '")) {
      // The last quote on the line ends the text, so a quote inside it is kept.
      put += line.substr(5, line.rfind('\'') - 5);
    } else if (line == "PUT $0D0A") {
      put += "\r\n";
    } else if (line == "PUT,1") {
      put += separator;
    } else if (StartsWith(line, "PUT ")) {
      // Quoted text and $0D0A also begin with "PUT " and must be ruled out before this branch.
      // What follows the comma is ignored; 12.5 prints as three blanks and "12.5000".
      const std::string_view variable = line.substr(4, line.find(',') - 4);
      put += Format("%10.4f", Value(values, variable));
    } else if (StartsWith(line, "WRITE")) {
      // Text still waiting when the program ends without another WRITE is never printed.
      out += put;
      put.clear();
    }
  }
  return out;
}

std::string PrintOrvWrite(std::string_view program, const Values& values) {
  std::string out;
  for (std::string_view line : Lines(program)) {
    if (!StartsWith(line, "ORVWRITE(ORV_FILE,") || line.back() != ')') continue;
    const std::string_view expr = line.substr(18, line.size() - 19);
    size_t i = 0;
    while (i < expr.size()) {
      while (i < expr.size() && expr[i] == ' ') ++i;
      // Quoted text is tested first, so a "<<" inside quotes is not taken for the operator.
      if (i < expr.size() && expr[i] == '"') {
        const size_t close = expr.find('"', i + 1);
        out += expr.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        size_t end = expr.find("<<", i);
        if (end == std::string_view::npos) end = expr.size();
        std::string_view item = expr.substr(i, end - i);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // A number keeps its spelling: "0.0" prints as "0.0", where SiemensReal would make it "0".
        const bool literal = !item.empty() && (std::isdigit(static_cast<unsigned char>(item[0])) || item[0] == '-');
        out += literal ? std::string(item) : SiemensReal(Value(values, item));
        i = end;
      }
      while (i < expr.size() && expr[i] == ' ') ++i;
      if (expr.substr(i, 2) == "<<") i += 2;
    }
    out += "\r\n";
  }
  return out;
}

std::string PrintAcramatic(std::string_view program, const Values& values, bool literalLineEnd) {
  std::string out;
  for (std::string_view line : Lines(program)) {
    if (!(StartsWith(line, "(COM,") || StartsWith(line, "(WTF,") || StartsWith(line, "(PRT,"))) continue;
    const size_t close = line.rfind("\")");
    const size_t open = line.rfind('"', close - 1);
    const std::string_view text = line.substr(open + 1, close - open - 1);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ';' && i + 1 < text.size() && text[i + 1] == '[') {
        const size_t end = text.find("]:", i);
        const std::string_view expression = text.substr(i + 2, end - i - 2);
        const size_t semicolon = text.find(';', end);
        // ";[M12]:9.4;" gives the name "M12" and the spec "%9.4f"; i then moves to the closing
        // semicolon.
        const std::string spec = "%" + std::string(text.substr(end + 2, semicolon - end - 2)) + "f";
        out += Format(spec.c_str(), Value(values, expression));
        i = semicolon;
      } else if (text.substr(i, 4) == "\\n\\r") {
        out += literalLineEnd ? "\\n\\r\r\n" : "\n\r";
        i += 3;
      } else if (text.substr(i, 2) == "\\\\") {
        out += '\\';
        ++i;
      } else {
        out += text[i];
      }
    }
    if (StartsWith(line, "(PRT,")) out += "\r\n";
  }
  return out;
}

std::string PrintOt(std::string_view program, const Values& values) {
  std::string out;
  for (std::string_view line : Lines(program)) {
    if (!StartsWith(line, "[OT,1") || line.back() != ']') continue;
    const std::string_view parts = line.substr(5, line.size() - 6);
    for (size_t i = 0; i < parts.size();) {
      if (parts[i] == '(') {
        const size_t close = parts.find(')', i);
        out += parts.substr(i + 1, close - i - 1);
        i = close + 1;
      } else if (parts[i] == 'V') {
        const size_t comma = parts.find(',', i);
        size_t end = parts.find_first_of(",(", comma + 1);
        if (end == std::string_view::npos) end = parts.size();
        const std::string_view variable = parts.substr(i, comma - i);
        // The blank flag keeps a column for the sign: 12.5 prints as " 12.50000", -12.5 as
        // "-12.50000".
        out += variable == "V0" ? std::string(" ") : Format("% .5f", Value(values, variable));
        i = end;
      } else {
        ++i;  // the commas between parts
      }
    }
    out += "\r\n";
  }
  return out;
}

std::string PrintFPrint(std::string_view formatFile, const Values& values) {
  std::string out;
  for (std::string_view line : Lines(formatFile)) {
    if (line.empty() || line[0] != '"') continue;
    const size_t close = line.find('"', 1);
    const std::string_view format = line.substr(1, close - 1);
    std::vector<std::string_view> names;
    // Starts behind the closing quote and its comma. Each name ends at a comma or, for the last
    // one, at the semicolon.
    for (size_t at = close + 2; at < line.size();) {
      size_t end = line.find_first_of(",;", at);
      names.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%') {
        out += format[i];
        continue;
      }
      const size_t conversion = format.find_first_of("fds", i + 1);
      const std::string spec(format.substr(i, conversion - i + 1));
      // Names are used up in the order of the conversions; at() throws if the line lists too few.
      const double v = Value(values, names.at(next++));
      // The map holds doubles, but a "d" conversion reads an int from the argument list, hence the
      // cast.
      out += format[conversion] == 'd' ? Format(spec.c_str(), static_cast<int>(v)) : Format(spec.c_str(), v);
      i = conversion;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace kolvane::results::testing
