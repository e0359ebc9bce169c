// The command protocol between the FOCAS objects and the probing macro program on
// the controller: offsets of the command block (from the macro base), of the
// settings block (from the persisted-macro base), the operation codes and the
// status-word bits. Both sides must agree on every value here.
#pragma once

#include <cstdint>

#include "platform/com.h"

namespace kolvane::focas {

// Command block, relative to the macro base.
inline constexpr int kMvAxisTemp = 12;  // MV_XTEMP; target angle of axis n at 12 + n
inline constexpr int kMvOpcodei = 24;    // MV_OPCODEI: 0 when the macro program is ready
inline constexpr int kMvLastOp = 25;     // MV_LASTOP
inline constexpr int kMvCmdStatus = 26;  // MV_CMDSTATUS
inline constexpr int kMvFeedrate = 28;   // MV_FEEDRATE
inline constexpr int kMvRotaryFdr = 29;  // MV_ROTARYFDR
inline constexpr int kMvAxisOut = 30;    // MV_XOUT; last position of axis n at 30 + n
inline constexpr int kMvIOut = 39;       // MV_IOUT, MV_JOUT, MV_KOUT follow
inline constexpr int kMvVariablesI = 42;  // MV_VARIABLESI: target X, Y, Z at 42, 43, 44

// Settings block, relative to the persisted-macro base.
inline constexpr int kSvProbingSpd = 4;
inline constexpr int kSvSlowProbingSpd = 5;

// Axis numbers of the command block and indices of the axes map.
enum Axis : int { kAxisX, kAxisY, kAxisZ, kAxisU, kAxisV, kAxisW, kAxisA, kAxisB, kAxisC, kAxisCount };

// "Not to move" for a rotary target.
inline constexpr double kNoMove = 9999.0;

// Operation codes written into MV_OPCODEI.
inline constexpr int kOpMove = 2;
inline constexpr int kOpMoveRotaryTable = 3;
inline constexpr int kOpMoveWrist = 6;
inline constexpr int kOpMeasure = 7;
inline constexpr int kOpReqPosition = 11;
inline constexpr int kOpExitMonitor = 14;

// The macro program has not finished the previous command.
inline constexpr HRESULT kMacroBusy = static_cast<HRESULT>(0x80040001u);

// Controller variable of the machine position of axis e: 5020 + e.
inline constexpr int kMachinePositionVariable = 5020;

// Status word of GetStatus, low byte.
inline constexpr int kStatusMoving = 0x01;
inline constexpr int kStatusProbeFree = 0x04;
inline constexpr int kStatusManual = 0x08;
inline constexpr int kStatusRunning = 0x10;
inline constexpr int kStatusAlarm = 0x40;
inline constexpr int kStatusIdle = 0x80;
// High byte.
inline constexpr int kStatusHold = 0x0100;
inline constexpr int kStatusEmergency = 0x0400;

}  // namespace kolvane::focas
