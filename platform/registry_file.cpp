#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace kolvane::platform {

namespace {

char16_t Fold(char16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 'a' + 'A') : c; }

// Values are written as in a .reg file: quoted, with \\, \", \n and \r escaped.
std::string Quote(const std::u16string& text) {
  std::string out = "\"";
  for (char c : ToUtf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out + "\"";
}

// Reads one quoted string starting at text[i] (the opening quote); advances i past
// the closing quote. False when the text is not a well-formed quoted string.
bool Unquote(std::string_view text, size_t& i, std::u16string& value) {
  if (i >= text.size() || text[i] != '"') return false;
  std::string out;
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      ++i;
      value = FromUtf8(out);
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
    } else {
      out.push_back(c);
    }
  }
  return false;
}

}  // namespace

bool FileRegistry::Less::operator()(const std::u16string& a, const std::u16string& b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

FileRegistry::FileRegistry(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) loadFailed_ = !Load();
}

std::u16string FileRegistry::Normalize(const std::u16string& key) {
  std::u16string k = key;
  while (!k.empty() && k.back() == u'\\') k.pop_back();
  while (!k.empty() && k.front() == u'\\') k.erase(k.begin());
  return k;
}

bool FileRegistry::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return true;  // no file yet: an empty registry
  std::string line;
  std::u16string current;
  bool haveKey = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = FromUtf8(std::string_view(line).substr(1, line.size() - 2));
      keys_[current];
      haveKey = true;
      continue;
    }
    if (!haveKey) return false;
    std::u16string name, value;
    size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else if (!Unquote(line, i, name)) {
      return false;
    }
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    if (!Unquote(line, i, value) || i != line.size()) return false;
    keys_[current][name] = value;
  }
  return true;
}

HRESULT FileRegistry::CreateKey(const std::u16string& key) {
  std::u16string k = Normalize(key);
  if (k.empty() || k.find_first_of(u"\r\n") != std::u16string::npos) return E_INVALIDARG;
  // Parents exist implicitly as prefixes; make each one explicit so it can be listed.
  for (size_t pos = k.find(u'\\'); pos != std::u16string::npos; pos = k.find(u'\\', pos + 1))
    keys_[k.substr(0, pos)];
  keys_[k];
  return S_OK;
}

HRESULT FileRegistry::SetValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) {
  HRESULT hr = CreateKey(key);
  if (FAILED(hr)) return hr;
  keys_[Normalize(key)][name] = value;
  return S_OK;
}

HRESULT FileRegistry::DeleteTree(const std::u16string& key) {
  std::u16string k = Normalize(key);
  if (k.empty()) return E_INVALIDARG;
  Less less;
  auto samePrefix = [&](const std::u16string& name) {
    if (name.size() < k.size()) return false;
    std::u16string head = name.substr(0, k.size());
    return !less(head, k) && !less(k, head);
  };
  // Every key that starts with k sorts into one run from lower_bound(k); of those,
  // only k itself and the keys below it ("k\...") go.
  for (auto it = keys_.lower_bound(k); it != keys_.end() && samePrefix(it->first);) {
    const std::u16string& name = it->first;
    if (name.size() == k.size() || name[k.size()] == u'\\')
      it = keys_.erase(it);
    else
      ++it;
  }
  return S_OK;
}

bool FileRegistry::KeyExists(const std::u16string& key) { return keys_.count(Normalize(key)) != 0; }

std::optional<std::u16string> FileRegistry::GetValue(const std::u16string& key, const std::u16string& name) {
  auto it = keys_.find(Normalize(key));
  if (it == keys_.end()) return std::nullopt;
  auto v = it->second.find(name);
  if (v == it->second.end()) return std::nullopt;
  return v->second;
}

std::vector<std::u16string> FileRegistry::Keys() const {
  std::vector<std::u16string> out;
  for (const auto& [k, v] : keys_) out.push_back(k);
  return out;
}

HRESULT FileRegistry::Commit() {
  if (path_.empty()) return S_OK;
  std::ostringstream text;
  text << "# Kolvane registry (HKEY_CLASSES_ROOT)\n";
  for (const auto& [key, values] : keys_) {
    text << '[' << ToUtf8(key) << "]\n";
    for (const auto& [name, value] : values) text << (name.empty() ? std::string("@") : Quote(name)) << '=' << Quote(value) << '\n';
  }
  return WriteFileAtomically(path_, text.str()) ? S_OK : TYPE_E_REGISTRYACCESS;
}

#ifndef _WIN32
std::string RegistryFilePath() {
  if (auto path = EnvironmentVariable("KOLVANE_REGISTRY")) return *path;
  if (auto config = EnvironmentVariable("XDG_CONFIG_HOME")) return *config + "/kolvane/registry";
  return EnvironmentVariable("HOME").value_or(".") + "/.config/kolvane/registry";
}

std::unique_ptr<Registry> OpenRegistry() { return std::make_unique<FileRegistry>(RegistryFilePath()); }
#endif

}  // namespace kolvane::platform
