#include "qif_validation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kolvane::tools::testing {

namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string QifSchemaFolder() {
#ifdef _WIN32
  return {};  // the Windows build writes no QIF
#else
  const char* configured = std::getenv("KOLVANE_QIF_SCHEMAS");
  const std::filesystem::path folder =
      configured != nullptr && *configured != '\0'
          ? std::filesystem::path(configured)
          : std::filesystem::path(KOLVANE_SOURCE_DIR).parent_path() / "shared" / "qif";
  std::error_code error;
  if (!std::filesystem::exists(folder / "QIFApplications" / "QIFDocument.xsd", error)) return {};
  return folder.string();
#endif
}

std::string QifValidationErrors(const std::string& document) {
  const std::string schema = QifSchemaFolder() + "/QIFApplications/QIFDocument.xsd";
  const std::string messages = document + ".xmllint";
  const std::string command = "xmllint --noout --nonet --schema " + Quoted(schema) + " " + Quoted(document) + " >" +
                              Quoted(messages) + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(messages);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(messages);
  if (status == 0) return {};
  if (std::system("xmllint --version >/dev/null 2>&1") != 0)
    return "xmllint cannot be run (Debian's libxml2-utils; tools/install-deps.sh installs it)";
  return text.str().empty() ? "xmllint failed without a message" : text.str();
}

}  // namespace kolvane::tools::testing
