// TableTransfer: the host's table-transfer object, which the host hands to a
// Heidenhain controller with SetChannel. It is the host's binary interface; the
// library relies on the six transfers at positions 14 to 19 of its table and never
// calls the members before them, which are declared only to hold their places.
// Every call to it goes through HostTableExchange.
//
// The transfers take BSTR file and table names and return a BOOL, non-zero for
// success.
#pragma once

#include "platform/com.h"

namespace kolvane::interactive {

struct TableTransfer : IUnknown {
  // Positions 3 to 13: members of the host's object that the library does not use.
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual BOOL STDMETHODCALLTYPE FetchToolTable(BSTR localFile) = 0;                  // 14
  virtual BOOL STDMETHODCALLTYPE SendToolTable(BSTR localFile) = 0;                   // 15
  virtual BOOL STDMETHODCALLTYPE FetchTable(BSTR table, BSTR localFile) = 0;          // 16
  virtual BOOL STDMETHODCALLTYPE SendTable(BSTR table, BSTR localFile) = 0;           // 17
  virtual BOOL STDMETHODCALLTYPE FetchExchangeTable(BSTR file) = 0;                   // 18
  virtual BOOL STDMETHODCALLTYPE SendExchangeTable(BSTR file, LONG flag) = 0;         // 19
};

}  // namespace kolvane::interactive
