// How the command-line tool reports what went wrong: every failure carries the exit
// status it ends the tool with and one message that says what was attempted, what
// the library answered (the HRESULT by name) and what the user can do about it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com.h"

namespace kolvane::tools {

// Exit statuses of kolvane; the README of the examples documents them.
enum ExitStatus : int {
  kExitOk = 0,
  kExitOperationFailed = 1,  // a library operation answered a failure
  kExitUsage = 2,            // the command line is wrong
  kExitBadPlan = 3,          // the measurement plan or the part file is malformed
  kExitBadRecords = 3,       // result records are malformed (the same status: the input names the fault)
  kExitUnknownMachine = 4,   // no machine with the requested id in the settings file
  kExitFile = 5,             // a file cannot be read or written
  kExitBadValue = 6,         // a machine setting value is refused
  kExitDryRunStopped = 7,    // the simulated program stopped with an alarm or an error
  kExitDryRunOffPlan = 8,    // the program ran, but does not measure where the plan asks
  kExitOutOfTolerance = 9,   // the program ran as planned, but the part is out of tolerance
  kExitNotSimulated = 10,    // the machine's dialect has no simulated control
  kExitMachineExists = 11,   // a machine with the id to be given is in the settings file already
  kExitIncompleteMachine = 12,  // the machine's settings are incomplete; it is changed only on request
};

// The one exception the tool uses internally: caught in main, printed to standard
// error as "kolvane: <message>", and turned into the exit status.
class Failure : public std::runtime_error {
 public:
  Failure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The name of an HRESULT ("E_FAIL"); codes without a name give "0x80040001".
std::string HresultName(HRESULT hr);

// "E_FAIL (0x80004005)".
std::string DescribeHresult(HRESULT hr);

// What an HRESULT usually means for a user of this tool; empty when nothing general
// can be said.
std::string GeneralHint(HRESULT hr);

// The message for a failed library call: "<operation> failed with <name> (<hex>)"
// followed by "\n  hint: <hint>" (the given hint, else the general one).
std::string CallFailureMessage(std::string_view operation, HRESULT hr, std::string_view hint = {});

// Throws Failure(kExitOperationFailed, CallFailureMessage(...)) when hr is a failure.
void Check(HRESULT hr, std::string_view operation, std::string_view hint = {});

}  // namespace kolvane::tools
