#include "tools/kolvane/report.h"

#include <cstdio>

namespace kolvane::tools {

namespace {

struct NamedResult {
  HRESULT hr;
  const char* name;
  const char* hint;
};

const NamedResult kResults[] = {
    {S_OK, "S_OK", ""},
    {S_FALSE, "S_FALSE", ""},
    {E_NOTIMPL, "E_NOTIMPL", "the controller of this machine does not provide this operation"},
    {E_NOINTERFACE, "E_NOINTERFACE", "the object does not offer the interface this tool needs"},
    {E_POINTER, "E_POINTER", "the controller has no machine definition attached"},
    {E_FAIL, "E_FAIL", "the library refused the request; check the machine's settings"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "the process ran out of memory"},
    {E_INVALIDARG, "E_INVALIDARG", "an argument was out of range"},
    {E_UNEXPECTED, "E_UNEXPECTED", "the library was in an unexpected state"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "the class cannot be aggregated"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE",
     "this build of the library does not contain the class; rebuild Kolvane"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "the class is not registered"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING", "the ProgID names no class of the library"},
};

const NamedResult* Find(HRESULT hr) {
  for (const NamedResult& r : kResults)
    if (r.hr == hr) return &r;
  return nullptr;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

std::string HresultName(HRESULT hr) {
  const NamedResult* r = Find(hr);
  return r != nullptr ? r->name : Hex(hr);
}

std::string DescribeHresult(HRESULT hr) {
  const NamedResult* r = Find(hr);
  return r != nullptr ? std::string(r->name) + " (" + Hex(hr) + ")" : Hex(hr);
}

std::string GeneralHint(HRESULT hr) {
  const NamedResult* r = Find(hr);
  return r != nullptr ? r->hint : "";
}

std::string CallFailureMessage(std::string_view operation, HRESULT hr, std::string_view hint) {
  std::string message = std::string(operation) + " failed with " + DescribeHresult(hr);
  std::string text = hint.empty() ? GeneralHint(hr) : std::string(hint);
  if (!text.empty()) message += "\n  hint: " + text;
  return message;
}

void Check(HRESULT hr, std::string_view operation, std::string_view hint) {
  if (FAILED(hr)) throw Failure(kExitOperationFailed, CallFailureMessage(operation, hr, hint));
}

}  // namespace kolvane::tools
