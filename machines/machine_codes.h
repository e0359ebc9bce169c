// The coded values of the machine definition record that every layer tests:
// InterfaceType (the kind of live channel), ControllerType (the controller family
// that selects the controller class) and the axis numbers of the axes map. Each
// value has its name here and is never retyped as a literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvane::machines {

// ---- InterfaceType: one bit each, also the bits of the channel-type masks ----
inline constexpr int32_t kInterfaceSerial = 1;          // serial line
inline constexpr int32_t kInterfaceNetwork = 2;         // network (Ethernet) link
inline constexpr int32_t kInterfaceModelLink = 4;       // controller-model link named by the text ("16i")
inline constexpr int32_t kInterfaceTest = 8;            // test channel: no machine attached
inline constexpr int32_t kInterfaceJournalFiles = 16;   // journal-file exchange
inline constexpr int32_t kInterfaceLocalNetwork = 32;   // network link to the local computer

// ---- ControllerType: the controller family ----
inline constexpr int32_t kControllerFanucMacro = 0;       // the FANUC-style macro controller of the base class
inline constexpr int32_t kControllerFanucFirst = 1;       // FANUC series 1 to 6 ...
inline constexpr int32_t kControllerFanuc15 = 1;
inline constexpr int32_t kControllerFanuc15i = 2;
inline constexpr int32_t kControllerFanuc16First = 3;     // 3 to 5: the series the 16 link serves
inline constexpr int32_t kControllerFanuc16Last = 5;
inline constexpr int32_t kControllerFanuc30i = 6;
inline constexpr int32_t kControllerFanucLast = 6;        // ... up to here
inline constexpr int32_t kControllerHaas = 7;
inline constexpr int32_t kControllerSiemensFirst = 8;     // Siemens 840D, 8 to 10
inline constexpr int32_t kControllerSiemensLast = 10;
inline constexpr int32_t kControllerAcramatic950 = 11;
inline constexpr int32_t kControllerAcramatic2100 = 12;
inline constexpr int32_t kControllerHeidenhain = 13;
inline constexpr int32_t kControllerMazak = 14;
inline constexpr int32_t kControllerMazakIntegrex = 15;
inline constexpr int32_t kControllerTosnuc888 = 16;
inline constexpr int32_t kControllerOkuma = 17;
inline constexpr int32_t kControllerScripted = 18;

// ---- MacroType: the family of probing macros that programs call, one bit each ----
// A controller class supports a mask of them. Two values of it steer the base
// dialect: the family settled on attach (the controller's MacroType property) and
// the record's MacroType ("record family"); they differ only once the host sets
// the property.
inline constexpr int32_t kMacroFamilyControlCycles = 1;   // the control's own probing cycles
inline constexpr int32_t kMacroFamilyMacroStart = 2;      // macros from MacroStart, the support macros appended
inline constexpr int32_t kMacroFamilyFixed9810 = 4;       // the fixed macros 9810 to 9833
inline constexpr int32_t kMacroFamilyFixed9870 = 8;       // the fixed macros 9870 to 9899
inline constexpr int32_t kMacroFamilyRetractRadius = 16;  // the measurement's retract passed as its radius
inline constexpr int32_t kMacroFamilyMacroBase = 64;      // macros numbered from MacroBase

// ---- Axes ----
// The axis numbers of the axes map, which are also the axis numbers of the FOCAS
// command block: the letters of kAxesMapLetters in order.
enum Axis : int { kAxisX, kAxisY, kAxisZ, kAxisU, kAxisV, kAxisW, kAxisA, kAxisB, kAxisC, kAxisCount };

inline constexpr std::u16string_view kAxesMapLetters = u"XYZUVWABC";
static_assert(kAxesMapLetters.size() == kAxisCount);

// The six axes of work offsets and of the controller's position variables, in
// their output order X, Y, Z, A, B, C.
inline constexpr std::array<Axis, 6> kOffsetAxes = {kAxisX, kAxisY, kAxisZ, kAxisA, kAxisB, kAxisC};

// The letter of an axis number ("X" for 0 ... "C" for 8); 0 for any other number.
constexpr char16_t AxisLetter(size_t axis) { return axis < kAxesMapLetters.size() ? kAxesMapLetters[axis] : u'\0'; }

// The letter of a rotary axis code (TableAxis, Table2Axis): "A" for 0, "B" for 1,
// "C" for any other value.
constexpr char16_t RotaryAxisLetter(int32_t axisCode) { return axisCode == 0 ? u'A' : axisCode == 1 ? u'B' : u'C'; }

}  // namespace kolvane::machines
