// CInteractiveFileMazak: the file-exchange channel of the Mazak and Mazak Integrex
// controllers (CInteractiveFileMazakIntegrex is the same class). Variable numbers
// are counted from the record's VariablesBase, and a read waits up to 30 s for its
// reply; everything else is CInteractiveFile.
#pragma once

#include "interactive/interactive_file.h"

namespace kolvane::interactive {

class CInteractiveFileMazak : public CInteractiveFile {
 public:
  using CInteractiveFile::CInteractiveFile;

  // E_POINTER without record; otherwise as CInteractiveFile with variable
  // VariablesBase + index (E_FAIL when that lies beyond the 32-bit numbers).
  HRESULT ReadCncVar(int32_t index, double* value) override;
  HRESULT WriteCncVar(int32_t index, double value) override;
};

using CInteractiveFileMazakIntegrex = CInteractiveFileMazak;

}  // namespace kolvane::interactive
