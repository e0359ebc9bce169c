// CInteractiveHeidenhain: the live-update channel of the Heidenhain controller. It
// changes the control's tables by a fetch, edit and send cycle through the host's
// table transfer: the tool table for a tool correction, a datum or preset table for
// a work-offset correction, and the exchange table TAB1.TAB for a variable read or
// write. Every change that reached the control ends with AcknowledgeTable, whose
// result becomes the operation's.
//
// Tables are edited in memory (see heidenhain_table_edits.h) and the file to send is
// written under a temporary name and renamed into place before it is sent. The
// local files (TOOLS.TXT, UPDTOOL.TXT, OFPOINTS.TXT, UPDPOINTS.TXT, TAB1.TAB) lie
// in the channel's working directory, the current directory when none is given;
// two channels working in one directory at once overwrite each other's files.
//
// Failures are E_FAIL, and nothing is sent: no transfer object, a tool number
// outside 1 to 256, an index outside 0 to 9, a malformed table argument, a
// correction or value that does not fit a table field (a NaN, an infinity, more
// than 15 digits: CorrectionsFit with 4 places), a failed fetch (or one that stored
// no file), a table that does not allow the edit, a file that cannot be written, a
// failed send. A tool or point table whose change reached the control but could
// not be acknowledged is sent back as it was fetched (AcknowledgeOrTakeBack).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "interactive/heidenhain_options.h"
#include "interactive/heidenhain_table_edits.h"
#include "interactive/interactive.h"
#include "interactive/table_exchange.h"

namespace kolvane::interactive {

inline constexpr const char* kHeidenhainToolsFile = "TOOLS.TXT";
inline constexpr const char* kHeidenhainUpdateToolsFile = "UPDTOOL.TXT";
inline constexpr const char* kHeidenhainPointsFile = "OFPOINTS.TXT";
inline constexpr const char* kHeidenhainUpdatePointsFile = "UPDPOINTS.TXT";
inline constexpr const char* kHeidenhainExchangeFile = "TAB1.TAB";
inline constexpr int32_t kHeidenhainLastTool = 256;  // tools 1 to 256

class CInteractiveHeidenhain : public CInteractive {
 public:
  // Reads the tool columns of CNC_HEID.INI in workingDirectory.
  CInteractiveHeidenhain(machines::MachineDefinition* record, ChannelOwner* owner,
                         std::filesystem::path workingDirectory = {});

  // gcode, progname and the rotations are not used: file names the table and rows
  // ("$PRESET,3", "$PRESET,2,5", "$DATUM.D,4").
  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx) override;
  // progname and file are not used.
  HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                           std::u16string_view file, double dd, double dl) override;
  // E_POINTER for a null value (nothing transferred).
  HRESULT ReadCncVar(int32_t index, double* value) override;
  HRESULT WriteCncVar(int32_t index, double value) override;
  // Counts down the exchange counters of TAB1.TAB without changing its values.
  virtual HRESULT AcknowledgeTable();

  // The host's transfer, handed on by the controller; null takes it away.
  void SetTransfer(std::shared_ptr<TableExchange> transfer) { transfer_ = std::move(transfer); }
  TableExchange* Transfer() const { return transfer_.get(); }
  const HeidenhainToolColumns& ToolColumns() const { return columns_; }
  const std::filesystem::path& WorkingDirectory() const { return directory_; }

 private:
  std::filesystem::path Local(const char* name) const { return directory_ / name; }
  // Reads a local file that a fetch just stored; false when it is not there.
  bool ReadFetched(const std::filesystem::path& path, std::string& bytes) const;
  // Writes bytes to the local file under a temporary name, renamed into place.
  bool WriteToSend(const std::filesystem::path& path, const std::string& bytes) const;
  // Acknowledges a table change that reached the control. When that fails,
  // takeBack sends the table as it was fetched, so that the failed call leaves the
  // control as it was; when that fails too, the user is told that the control holds
  // the corrected changed (operation names the call). S_OK only when acknowledged.
  HRESULT AcknowledgeOrTakeBack(std::u16string_view operation, std::u16string_view changed,
                                const std::function<bool()>& takeBack);
  // The exchange-table pass of ReadCncVar, WriteCncVar and AcknowledgeTable; read
  // (when not null) takes the value that kRead found.
  HRESULT RunExchangePass(ExchangePass pass, int32_t index, double value, double* read);

  std::shared_ptr<TableExchange> transfer_;
  HeidenhainToolColumns columns_;
  std::filesystem::path directory_;
};

}  // namespace kolvane::interactive
