// The registry that self-registration writes to: HKEY_CLASSES_ROOT on Windows; on
// POSIX a registry tree kept in a text file (see RegistryFilePath).
//
// Key paths are relative to HKEY_CLASSES_ROOT and use "\" between components
// ("CLSID\{...}\InprocServer32"). An empty value name is the key's default value.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"

namespace kolvane::platform {

class Registry {
 public:
  virtual ~Registry() = default;
  // Creates the key (and its parents) if missing and sets one string value.
  virtual HRESULT SetValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) = 0;
  // Creates the key (and its parents) if missing.
  virtual HRESULT CreateKey(const std::u16string& key) = 0;
  // Removes the key with all its subkeys and values; S_OK when it was absent.
  virtual HRESULT DeleteTree(const std::u16string& key) = 0;
  virtual bool KeyExists(const std::u16string& key) = 0;
  virtual std::optional<std::u16string> GetValue(const std::u16string& key, const std::u16string& name) = 0;
  // Makes the changes lasting; S_OK or the failure of writing them.
  virtual HRESULT Commit() = 0;
};

// Where the POSIX registry file lives: $KOLVANE_REGISTRY, else
// $XDG_CONFIG_HOME/kolvane/registry, else ~/.config/kolvane/registry.
std::string RegistryFilePath();

// Opens the system's registry (Windows) or the registry file (POSIX). Never null;
// a file that does not exist yet is an empty registry.
std::unique_ptr<Registry> OpenRegistry();

// A registry held in memory and, when given a path, in a text file laid out as a
// .reg file: a line "[path]" per key followed by its values, "@=\"...\"" for the
// default value and "\"name\"=\"...\"" for named ones. Written whole under a
// temporary name and renamed into place by Commit.
class FileRegistry : public Registry {
 public:
  explicit FileRegistry(std::string path = {});
  HRESULT SetValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) override;
  HRESULT CreateKey(const std::u16string& key) override;
  HRESULT DeleteTree(const std::u16string& key) override;
  bool KeyExists(const std::u16string& key) override;
  std::optional<std::u16string> GetValue(const std::u16string& key, const std::u16string& name) override;
  HRESULT Commit() override;

  // Every key path, sorted; for tests and tools.
  std::vector<std::u16string> Keys() const;
  bool load_failed() const { return loadFailed_; }

 private:
  static std::u16string Normalize(const std::u16string& key);
  bool Load();
  std::string path_;
  // Keys compare case-insensitively, as the Windows registry does.
  struct Less {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  std::map<std::u16string, std::map<std::u16string, std::u16string, Less>, Less> keys_;
  bool loadFailed_ = false;
};

}  // namespace kolvane::platform
