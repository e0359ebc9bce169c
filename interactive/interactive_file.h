// CInteractiveFile: the file-exchange channel. Every update becomes a one-line
// request record in a new file of the exchange directory, which an agent on the
// machine side consumes; a variable read then waits for the agent's reply file.
//
// A request is written as "<name>.rep" and published by renaming it to
// "<name>.req", so the agent never sees a half-written request. The name is
// <index><kind><machine name><machine id><local time %Y%m%d%H%M%S>, the index
// being the controller's request index (taken, then incremented, by every request).
// The exchange directory is the record's ConnectionText without its "#f:" prefix,
// followed by "req"; it is created (one level) when the first request finds it
// missing.
//
// Failures: no record E_POINTER; no controller, a text field holding a line break
// (it would add a record of its own), a value that is NaN or infinite or does not
// fit a number field (CorrectionsFit, 6 places), a request that cannot be created,
// written or published, or a read without reply: E_FAIL. Nothing is written for a refused
// call, and a request that failed before its rename is never published.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "interactive/interactive.h"
#include "platform/clock.h"

namespace kolvane::interactive {

class CInteractiveFile : public CInteractive {
 public:
  using CInteractive::CInteractive;

  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx) override;
  HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                           std::u16string_view file, double dd, double dl) override;
  HRESULT ReadCncVar(int32_t index, double* value) override;
  HRESULT WriteCncVar(int32_t index, double value) override;

  // The agent's reply to a read is polled for every kReplyPollInterval, up to
  // kReplyPolls times (10 s), or kLongReplyPolls times (30 s) on the Mazak variants.
  static constexpr platform::Milliseconds kReplyPollInterval{100};
  static constexpr int kReplyPolls = 100;
  static constexpr int kLongReplyPolls = 300;

  // The machine name as it appears in request file names: path separators and
  // control characters become "_", as does each dot of a name that is "." or "..",
  // so that no name can move a request out of the exchange directory or break a
  // record through the reply file name.
  static std::u16string FileNamePart(std::u16string_view machineName);

 protected:
  // The request operations shared with the variants, which send their own
  // variable number and wait their own number of polls.
  HRESULT SendWriteRequest(int32_t variable, double value);
  HRESULT SendReadRequest(int32_t variable, double* value, int polls);
  // The same for variable VariablesBase + index: E_POINTER without record, E_FAIL
  // (nothing published) when the sum lies beyond the 32-bit numbers.
  HRESULT WriteFromVariablesBase(int32_t index, double value);
  HRESULT ReadFromVariablesBase(int32_t index, double* value, int polls);

 private:
  struct RequestName {
    std::filesystem::path directory;  // the exchange directory
    std::filesystem::path base;       // directory / fileName, no extension
    std::u16string fileName;
  };

  // The journal flag of the records: 1 keeps the agent's journal files, 0 when the
  // record asks for their removal.
  int32_t JournalFlag() const;
  // E_POINTER without record, E_FAIL without owner, else S_OK.
  HRESULT CheckAttached() const;
  // Takes a request index and builds the name of a request of the given kind.
  RequestName MakeRequestName(char16_t kind);
  // Writes record into name.rep and renames it to name.req.
  static HRESULT Publish(const RequestName& name, std::u16string_view record);
  HRESULT SendRequest(char16_t kind, std::u16string_view record);
};

}  // namespace kolvane::interactive
