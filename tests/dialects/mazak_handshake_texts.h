// The golden texts of the Mazak handshake with the record's default numbers, which
// the Mazak, Integrex and host tests expect whole: the settings flag #611
// (SettingsBase 600 + 11), the update-pending variable #111 and the wait counter
// #112 (VariablesBase 100 + 11, + 12), the handshake variables #1134 and #1034, and
// the macros from 7000.
#pragma once

#include <string>

namespace kolvane::dialects::testing {

// The handshake start, the flag set to flag ('1', or '2' on a selected Integrex).
inline std::u16string HandshakeStart(char16_t flag) {
  return u"#611 = " + std::u16string(1, flag) +
         u"\r\n"
         u"#1134 = #3012 + 1000000\r\n"
         u"#112 = 0.\r\n"
         u"N1\r\n"
         u"#112 = #112 + 1.\r\n"
         u"IF[#112GT10.]GOTO2\r\n"
         u"G04P1000\r\n"
         u"IF[#1134NE#1034]GOTO1\r\n"
         u"GOTO3\r\n"
         u"N2\r\n"
         u"#3000 = 1003 (ZAVODUZEDAZA_NOT_RUNNING)\r\n"
         u"M30\r\n"
         u"N3\r\n"
         u"#611 = 0\r\n";
}

// The handshake end, before the final M30.
inline const std::u16string kHandshakeEnd =
    u"#1134 = 0\r\n"
    u"IF[#111LT1.]GOTO10001\r\n"
    u"G04P3000\r\n"
    u"#1134 = 22222222\r\n"
    u"N10000\r\n"
    u"G04P100\r\n"
    u"IF[#1134NE#1034]GOTO10000\r\n"
    u"G65P7011\r\n"
    u"N10001\r\n"
    u"#1134 = 0\r\n";

}  // namespace kolvane::dialects::testing
