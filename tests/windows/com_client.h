// What the COM client tests of kolvane.dll share: the module file as Windows sees
// it, running the system's programs (regsvr32, reg), registry reads, and the
// fixture that registers the module for a test and unregisters it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/class_ids.h"
#include "contract/interfaces.h"

namespace com_client {

// The module as a Windows path: a POSIX path of the build tree is reached through
// Wine's drive Z:, which maps the root of the file system.
inline std::wstring ModuleFile() {
  std::string path = KOLVANE_LIBRARY_PATH;
  std::wstring out = path.rfind('/', 0) == 0 ? L"Z:" : L"";
  for (char c : path) out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

// Runs a program of the system with a command line and returns its exit code
// (-1 when it cannot be started); its output is kept in *output.
inline int RunProgram(const std::wstring& commandLine, std::string* output = nullptr) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readPipe = nullptr, writePipe = nullptr;
  if (!CreatePipe(&readPipe, &writePipe, &inherit, 0)) return -1;
  SetHandleInformation(readPipe, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writePipe;
  startup.hStdError = writePipe;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                &startup, &process);
  CloseHandle(writePipe);
  std::string text;
  if (started) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readPipe, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  }
  CloseHandle(readPipe);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (output) *output = text;
  return static_cast<int>(code);
}

inline int Regsvr32(bool unregister) {
  return RunProgram(std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + ModuleFile() + L"\"");
}

inline std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// A string value under HKEY_CLASSES_ROOT; nothing when the key or value is absent.
inline std::optional<std::wstring> ClassesValue(const std::wstring& key, const wchar_t* name = nullptr) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

inline bool ClassesKeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// Everything below a key of HKEY_CLASSES_ROOT as text, byte for byte: every key
// path, and each value's name, type and data in hexadecimal, in the order the
// registry enumerates them; "absent" when the key is not there.
inline std::string KeyContents(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "absent";
  std::string text = "[" + std::string(key.begin(), key.end()) + "]\n";
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD nameLength = 256, type = 0, bytes = 0;
    if (RegEnumValueW(handle, i, name, &nameLength, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(bytes);
    nameLength = 256;
    RegEnumValueW(handle, i, name, &nameLength, nullptr, &type, data.data(), &bytes);
    text += "  " + std::string(name, name + nameLength) + " type " + std::to_string(type) + ":";
    char hex[4];
    for (DWORD b = 0; b < bytes; ++b) {
      std::snprintf(hex, sizeof hex, " %02x", data[b]);
      text += hex;
    }
    text += "\n";
  }
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(handle, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, nameLength);
  }
  RegCloseKey(handle);
  for (const std::wstring& subkey : subkeys) text += KeyContents(key + L"\\" + subkey);
  return text;
}

inline bool SameText(const std::optional<std::wstring>& a, const std::wstring& b) {
  return a && CompareStringOrdinal(a->c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct ClassCase {
  const wchar_t* name;
  const CLSID* clsid;
  bool programmable;
};

// The registered classes, in registration order. AppSink is declared only.
inline const ClassCase kClasses[] = {
    {L"Generic", &CLSID_Generic, false},     {L"MakeCtrlr", &CLSID_MakeCtrlr, false},
    {L"ProgSink", &CLSID_ProgSink, false},   {L"Focas", &CLSID_Focas, false},
    {L"Focas15", &CLSID_Focas15, true},      {L"Focas16", &CLSID_Focas16, true},
    {L"Focas15i", &CLSID_Focas15i, true},    {L"Focas15ie", &CLSID_Focas15ie, false},
    {L"Focas30ie", &CLSID_Focas30ie, false}, {L"Focas30i", &CLSID_Focas30i, true},
    {L"FocasTest", &CLSID_FocasTest, false}, {L"SiemensTcpClient", &CLSID_SiemensTcpClient, true},
};

class ComClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(Regsvr32(false), 0) << "regsvr32 could not register " << Narrow(ModuleFile());
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    Regsvr32(true);
  }
};

}  // namespace com_client
