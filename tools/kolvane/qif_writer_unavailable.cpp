// The QIF writer of a build without libxml2 (the Windows cross build): every
// document fails at once, with the reason.
#include "tools/kolvane/qif_writer.h"

#include "tools/kolvane/report.h"

namespace kolvane::tools {

struct QifWriter::State {};

QifWriter::QifWriter() {
  throw Failure(kExitUsage, "this build of kolvane writes no QIF documents (it was built without libxml2)");
}
QifWriter::~QifWriter() = default;
int QifWriter::NewId() { return 0; }
void QifWriter::StartItem(QifList, const char*, int) {}
void QifWriter::EndItem() {}
void QifWriter::Start(const char*) {}
void QifWriter::Attribute(const char*, std::string_view) {}
void QifWriter::End() {}
void QifWriter::Text(const char*, std::string_view) {}
void QifWriter::Point(const char*, double, double, double) {}
bool QifWriter::Empty(QifList) const { return true; }
void QifWriter::Finish(const QifHeader&, OutputFile&) {}
std::string QifWriter::Number(double) { return {}; }

}  // namespace kolvane::tools
