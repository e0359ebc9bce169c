// The command protocol between the FOCAS objects and the probing macro program on
// the controller: offsets of the command block (from the macro base), of the
// settings block (from the persisted-macro base), the operation codes and the
// status-word bits. Both sides must agree on every value here.
#pragma once

#include <cstdint>

#include "machines/machine_codes.h"
#include "platform/com.h"

namespace kolvane::focas {

// Command block, relative to the macro base.
inline constexpr int kMvReadWrite = 10;  // MV_READWRITE
inline constexpr int kMvSynch = 11;      // MV_SYNCH
inline constexpr int kMvAxisTemp = 12;  // MV_XTEMP; target angle of axis n at 12 + n (X ... C)
inline constexpr int kMvITemp = 21;     // MV_ITEMP, MV_JTEMP, MV_KTEMP follow
inline constexpr int kMvOpcodei = 24;    // MV_OPCODEI: 0 when the macro program is ready
inline constexpr int kMvLastOp = 25;     // MV_LASTOP
inline constexpr int kMvCmdStatus = 26;  // MV_CMDSTATUS
inline constexpr int kMvUnits = 27;      // MV_UNITS
inline constexpr int kMvFeedrate = 28;   // MV_FEEDRATE
inline constexpr int kMvRotaryFdr = 29;  // MV_ROTARYFDR
inline constexpr int kMvAxisOut = 30;    // MV_XOUT; last position of axis n at 30 + n
inline constexpr int kMvIOut = 39;       // MV_IOUT, MV_JOUT, MV_KOUT follow
inline constexpr int kMvVariablesI = 42;  // MV_VARIABLESI: target X, Y, Z at 42, 43, 44
// The block's last variable: it holds 100 variables, the macro base to the macro
// base + 99, as a controller's common variable ranges #100 to #199 and #500 to #599
// do. The record hand-over of the FANUC Ethernet programs keeps its packed texts
// inside it, so that a long text never runs into the variables after the block.
inline constexpr int kMvBlockLast = 99;

// Settings block, relative to the persisted-macro base. Two pairs share a variable:
// tool length and pivot distance, "I am set" and diameters.
inline constexpr int kSvNAxis = 0;
inline constexpr int kSvInpZ = 1;
inline constexpr int kSvInpZA = 2;
inline constexpr int kSvTwoHits = 3;
inline constexpr int kSvProbingSpd = 4;
inline constexpr int kSvSlowProbingSpd = 5;
inline constexpr int kSvRotaryFdr = 6;
inline constexpr int kSvBackoffDist = 7;
inline constexpr int kSvToolLength = 8;
inline constexpr int kSvPivotDistance = 8;
inline constexpr int kSvIAmSet = 9;
inline constexpr int kSvDiameters = 9;
inline constexpr int kSv2ndProbeDelay = 10;

// Axis numbers of the command block: those of the axes map.
using machines::Axis;
using enum machines::Axis;

// "Not to move" for a rotary target.
inline constexpr double kNoMove = 9999.0;

// Operation codes written into MV_OPCODEI. Tool update and position request share 11.
inline constexpr int kOpProbeEnable = 0;
inline constexpr int kOpProbeDisable = 1;
inline constexpr int kOpMove = 2;
inline constexpr int kOpMoveRotaryTable = 3;
inline constexpr int kOpUnlockRotary = 4;
inline constexpr int kOpLockRotary = 5;
inline constexpr int kOpMoveWrist = 6;
inline constexpr int kOpMeasure = 7;
inline constexpr int kOpUnits = 8;
inline constexpr int kOpSetDefaults = 9;
inline constexpr int kOpError = 10;
inline constexpr int kOpToolUpdate = 11;
inline constexpr int kOpReqPosition = 11;
inline constexpr int kOpOperatorMessage = 12;
inline constexpr int kOpSendProbeCalibration = 13;
inline constexpr int kOpExitMonitor = 14;
inline constexpr int kOpMonitor = 15;
inline constexpr int kOpMoveToAbsolute = 16;
inline constexpr int kOpProbeToMachine = 17;
inline constexpr int kOpResultReceived = 18;
inline constexpr int kOpMoveRotaryTable2 = 20;

// The macro program has not finished the previous command.
inline constexpr HRESULT kMacroBusy = static_cast<HRESULT>(0x80040001u);

// Controller position variables of axis e: group base + e.
inline constexpr int kPositionVariable = 5000;         // current position
inline constexpr int kMachinePositionVariable = 5020;  // machine position
inline constexpr int kWorkPositionVariable = 5040;     // work position
inline constexpr int kHitPositionVariable = 5060;      // position of the last probe hit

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
