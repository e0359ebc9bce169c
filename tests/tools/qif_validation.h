// Validates the QIF documents the tool writes against the QIF 3.0 schemas with the
// real xmllint. The schemas are in KOLVANE_QIF_SCHEMAS, else in shared/qif beside
// the checkout; where they are not, the tests that need them say so and skip.
#pragma once

#include <string>

namespace kolvane::tools::testing {

// The folder that holds QIFApplications/QIFDocument.xsd; empty when there is none.
std::string QifSchemaFolder();

// What xmllint says against the schemas: empty when the document validates. A
// missing xmllint is a failure, not a reason to skip.
std::string QifValidationErrors(const std::string& document);

}  // namespace kolvane::tools::testing

// Skips the test, saying why, where the schemas or xmllint are missing.
#define KOLVANE_REQUIRE_QIF_SCHEMAS()                                                                  \
  do {                                                                                                 \
    if (::kolvane::tools::testing::QifSchemaFolder().empty())                                          \
      GTEST_SKIP() << "the QIF 3.0 schemas are not in $KOLVANE_QIF_SCHEMAS nor beside the checkout "   \
                      "(../shared/qif); the QIF documents are not validated";                  \
  } while (false)
