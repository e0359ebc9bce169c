// The codes and fixed texts of the records that travel between the Siemens TCP
// client and the partner program on the controller.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolvane::siemens_tcp::record {

inline constexpr std::int32_t kGreeting = 1;
inline constexpr std::int32_t kCheckProbeSeated = 10;
inline constexpr std::int32_t kReset = 11;  // ResetCnc, StopProbe
inline constexpr std::int32_t kExitMonitor = 12;
inline constexpr std::int32_t kGetStatus = 13;
inline constexpr std::int32_t kMove = 16;
inline constexpr std::int32_t kMoveRotaryTable = 17;
inline constexpr std::int32_t kMoveWrist = 18;
inline constexpr std::int32_t kMeasure = 20;
inline constexpr std::int32_t kPosition = 21;  // GetRotaryTablePosition, GetPosition, ReqPosition
inline constexpr std::int32_t kLastOp = 23;
inline constexpr std::int32_t kCmdStatus = 24;
inline constexpr std::int32_t kInitializeData = 25;  // also the Opcodei query
inline constexpr std::int32_t kUpdateWorkOffset = 26;
inline constexpr std::int32_t kUpdateToolOffset = 27;
inline constexpr std::int32_t kReadCncVar = 28;  // the partner answers with the same code
inline constexpr std::int32_t kWriteCncVar = 29;
inline constexpr std::int32_t kProgramState = 30;
inline constexpr std::int32_t kResult = 31;
inline constexpr std::int32_t kError = 32;

inline constexpr std::string_view kGreetingText = "Hello from ORVANT";
// Sent as it stands, with a single line feed, when the link is ended.
inline constexpr std::string_view kDisconnectRecord = "99 9999 Disconnect";

// Sequence numbers run 1 to kLastSequence and then start again at 1.
inline constexpr std::int32_t kLastSequence = 16382;

}  // namespace kolvane::siemens_tcp::record
