// The system registry for self-registration: every key path is taken relative to
// HKEY_CLASSES_ROOT, values are REG_SZ, and changes are lasting at once.
#ifdef _WIN32
#include "platform/registry.h"
#include "platform/system_registry_win32.h"
#include "platform/text.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

namespace {

HRESULT FromStatus(LONG status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

// A key path that the registry must never be asked about: empty (HKEY_CLASSES_ROOT
// itself, which DeleteTree would wipe) or holding line breaks.
bool BadKey(const std::u16string& key) {
  return key.empty() || key.find_first_of(u"\r\n") != std::u16string::npos || key.front() == u'\\';
}

class Key {
 public:
  ~Key() {
    if (handle_ != nullptr) RegCloseKey(handle_);
  }
  HKEY* out() { return &handle_; }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

}  // namespace

HRESULT SystemRegistry::CreateKey(const std::u16string& key) {
  if (BadKey(key)) return E_INVALIDARG;
  Key k;
  return FromStatus(RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_QUERY_VALUE, nullptr, k.out(), nullptr));
}

HRESULT SystemRegistry::SetValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) {
  if (BadKey(key)) return E_INVALIDARG;
  Key k;
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, k.out(), nullptr);
  if (status != ERROR_SUCCESS) return FromStatus(status);
  std::wstring data = Wide(value);
  std::wstring valueName = Wide(name);
  auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  return FromStatus(RegSetValueExW(k.get(), name.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(data.c_str()), bytes));
}

HRESULT SystemRegistry::DeleteTree(const std::u16string& key) {
  if (BadKey(key)) return E_INVALIDARG;
  LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, Wide(key).c_str());
  return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status);
}

bool SystemRegistry::KeyExists(const std::u16string& key) {
  if (BadKey(key)) return false;
  Key k;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, KEY_QUERY_VALUE, k.out()) == ERROR_SUCCESS;
}

std::optional<std::u16string> SystemRegistry::GetValue(const std::u16string& key, const std::u16string& name) {
  if (BadKey(key)) return std::nullopt;
  std::wstring k = Wide(key), n = Wide(name);
  const wchar_t* valueName = name.empty() ? nullptr : n.c_str();
  // The value may change between the two calls; try again while it grows.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD bytes = 0;
    LONG status = RegGetValueW(HKEY_CLASSES_ROOT, k.c_str(), valueName, RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    status = RegGetValueW(HKEY_CLASSES_ROOT, k.c_str(), valueName, RRF_RT_REG_SZ, nullptr, data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    data.resize(wcsnlen(data.c_str(), data.size()));
    return FromWide(data);
  }
  return std::nullopt;
}

HRESULT SystemRegistry::Commit() { return S_OK; }

// Registrations live in the system registry on Windows; there is no registry file.
std::string RegistryFilePath() { return {}; }

std::unique_ptr<Registry> OpenRegistry() { return std::make_unique<SystemRegistry>(); }

std::u16string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (n != 0 && buffer != nullptr) text = FromWide(std::wstring_view(buffer, n));
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text.empty() ? u"error " + Widen(std::to_string(code)) : text;
}

}  // namespace kolvane::platform
#endif
