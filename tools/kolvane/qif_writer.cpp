#include "tools/kolvane/qif_writer.h"

#include <libxml/xmlwriter.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "results/record_text.h"
#include "tools/kolvane/number_text.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/spool.h"

namespace kolvane::tools {

namespace {

constexpr size_t kListCount = static_cast<size_t>(QifList::kCharacteristicMeasurements) + 1;
constexpr int kBufferedBytes = 1 << 16;

const char* const kListNames[kListCount] = {
    "FeatureDefinitions",        "FeatureNominals",        "FeatureItems",
    "CharacteristicDefinitions", "CharacteristicNominals", "CharacteristicItems",
    "MeasuredFeatures",          "MeasuredPointSets",      "CharacteristicMeasurements"};

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

[[noreturn]] void WriterFailed() { throw Failure(kExitFile, "cannot write the QIF document (the XML writer failed)"); }

void Must(int result) {
  if (result < 0) WriterFailed();
}

// Text as XML 1.0 may hold it: valid UTF-8 (other bytes read as Latin-1), and the
// characters XML forbids (C0 controls other than tab and line ends, U+FFFE and
// U+FFFF), which no escape can carry, replaced by U+FFFD.
std::string XmlText(std::string_view text) {
  std::string utf8 = results::PrintedText(text);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += "\xEF\xBF\xBD";
    } else if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
      out += "\xEF\xBF\xBD";
      i += 2;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// A random (version 4) UUID: the document's QIF persistent id.
std::string NewUuid() {
  std::random_device random;
  std::array<unsigned, 16> b;
  for (unsigned& byte : b) byte = random() & 0xFF;
  b[6] = (b[6] & 0x0F) | 0x40;
  b[8] = (b[8] & 0x3F) | 0x80;
  char text[40];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A text writer into a memory buffer, emptied into its list's spool whenever it
// holds more than kBufferedBytes, and at the end.
struct BufferWriter {
  BufferWriter() : buffer(xmlBufferCreate()), writer(buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr) {
    if (writer == nullptr) WriterFailed();
  }
  ~BufferWriter() {
    xmlFreeTextWriter(writer);
    xmlBufferFree(buffer);
  }
  void MoveTo(Spool& spool) {
    Must(xmlTextWriterFlush(writer));
    spool.Write(std::string_view(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                 static_cast<size_t>(xmlBufferLength(buffer))));
    xmlBufferEmpty(buffer);
  }
  xmlBufferPtr buffer;
  xmlTextWriterPtr writer;
};

// The text writer of the whole document, writing into an output file.
class DocumentWriter {
 public:
  explicit DocumentWriter(OutputFile& out) : out_(out) {
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&DocumentWriter::WriteCallback, nullptr, this, nullptr);
    writer_ = buffer ? xmlNewTextWriter(buffer) : nullptr;
    if (writer_ == nullptr) WriterFailed();
  }
  ~DocumentWriter() { xmlFreeTextWriter(writer_); }
  xmlTextWriterPtr get() const { return writer_; }
  void Raw(std::string_view bytes) {
    Must(xmlTextWriterWriteRawLen(writer_, reinterpret_cast<const xmlChar*>(bytes.data()), static_cast<int>(bytes.size())));
  }
  void Flush() {
    Must(xmlTextWriterFlush(writer_));
    if (failed_) WriterFailed();
  }

 private:
  static int WriteCallback(void* context, const char* bytes, int length) {
    auto* self = static_cast<DocumentWriter*>(context);
    try {
      self->out_.Write(std::string_view(bytes, static_cast<size_t>(length)));
      return length;
    } catch (const Failure&) {
      self->failed_ = true;
      return -1;
    }
  }
  OutputFile& out_;
  xmlTextWriterPtr writer_ = nullptr;
  bool failed_ = false;
};

}  // namespace

struct QifWriter::State {
  BufferWriter items[kListCount];
  Spool lists[kListCount];
  size_t counts[kListCount] = {};
  QifList current = QifList::kFeatureDefinitions;
  int lastId = 0;

  xmlTextWriterPtr writer() { return items[static_cast<size_t>(current)].writer; }
};

QifWriter::QifWriter() : state_(std::make_unique<State>()) {}
QifWriter::~QifWriter() = default;

int QifWriter::NewId() { return ++state_->lastId; }

std::string QifWriter::Number(double value) {
  if (std::isnan(value)) return "NaN";  // the forms of xs:double
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return ShortestNumber(value);
}

void QifWriter::StartItem(QifList list, const char* element, int id) {
  state_->current = list;
  Start(element);
  Attribute("id", std::to_string(id));
}

void QifWriter::EndItem() {
  End();
  Must(xmlTextWriterWriteRaw(state_->writer(), X("\n")));
  const size_t list = static_cast<size_t>(state_->current);
  ++state_->counts[list];
  BufferWriter& items = state_->items[list];
  Must(xmlTextWriterFlush(items.writer));
  if (xmlBufferLength(items.buffer) > kBufferedBytes) items.MoveTo(state_->lists[list]);
}

void QifWriter::Start(const char* element) { Must(xmlTextWriterStartElement(state_->writer(), X(element))); }

void QifWriter::Attribute(const char* name, std::string_view value) {
  const std::string text = XmlText(value);
  Must(xmlTextWriterWriteAttribute(state_->writer(), X(name), X(text.c_str())));
}

void QifWriter::End() { Must(xmlTextWriterFullEndElement(state_->writer())); }

void QifWriter::Text(const char* element, std::string_view text) {
  const std::string value = XmlText(text);
  Must(xmlTextWriterWriteElement(state_->writer(), X(element), X(value.c_str())));
}

void QifWriter::Point(const char* element, double x, double y, double z) {
  Text(element, Number(x) + " " + Number(y) + " " + Number(z));
}

bool QifWriter::Empty(QifList list) const { return state_->counts[static_cast<size_t>(list)] == 0; }

void QifWriter::Finish(const QifHeader& header, OutputFile& out) {
  State& s = *state_;
  for (size_t i = 0; i < kListCount; ++i) s.items[i].MoveTo(s.lists[i]);
  auto any = [&](QifList first, QifList last) {
    for (size_t i = static_cast<size_t>(first); i <= static_cast<size_t>(last); ++i)
      if (s.counts[i] != 0) return true;
    return false;
  };
  const int resultsId = NewId();
  const bool characteristics = any(QifList::kCharacteristicDefinitions, QifList::kCharacteristicItems);
  const int standardId = characteristics ? NewId() : 0;
  DocumentWriter doc(out);
  xmlTextWriterPtr w = doc.get();
  auto start = [&](const char* element) { Must(xmlTextWriterStartElement(w, X(element))); };
  auto end = [&]() {
    Must(xmlTextWriterFullEndElement(w));
    doc.Raw("\n");
  };
  auto attribute = [&](const char* name, const std::string& value) {
    Must(xmlTextWriterWriteAttribute(w, X(name), X(XmlText(value).c_str())));
  };
  auto text = [&](const char* element, const std::string& value) {
    Must(xmlTextWriterWriteElement(w, X(element), X(XmlText(value).c_str())));
  };
  // A list with its count, its items as they were spooled.
  auto list = [&](QifList which) {
    const size_t i = static_cast<size_t>(which);
    if (s.counts[i] == 0) return;
    start(kListNames[i]);
    attribute("n", std::to_string(s.counts[i]));
    doc.Raw("\n");
    s.lists[i].Replay([&](std::string_view bytes) { doc.Raw(bytes); });
    end();
  };
  auto unit = [&](const char* element, const char* si, const char* name, const char* factor) {
    start(element);
    text("SIUnitName", si);
    text("UnitName", name);
    start("UnitConversion");
    text("Factor", factor);
    end();
    end();
  };

  Must(xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr));
  start("QIFDocument");
  attribute("xmlns", "http://qifstandards.org/xsd/qif3");
  attribute("versionQIF", "3.0.0");
  attribute("idMax", std::to_string(s.lastId));
  doc.Raw("\n");
  text("QPId", NewUuid());
  start("Version");
  text("TimeCreated", NowUtc());
  end();
  start("Header");
  start("Application");
  text("Name", "kolvane");
  text("Organization", "Kolvane");
  end();
  if (!header.description.empty()) text("Description", header.description);
  end();
  if (characteristics) {
    // The tolerances are those of our own input, not of a published standard.
    start("StandardsDefinitions");
    attribute("n", "1");
    start("Standard");
    attribute("id", std::to_string(standardId));
    start("Organization");
    text("OtherStandardsOrganization", "Kolvane");
    end();
    text("Designator", "part file");
    text("Description", "the tolerances of the part file");
    end();
    end();
  }
  if (header.metric) {
    start("FileUnits");
    start("PrimaryUnits");
    unit("AngularUnit", "radian", "degree", "0.0174532925199433");
    if (*header.metric) unit("LinearUnit", "meter", "mm", "0.001");
    else unit("LinearUnit", "meter", "inch", "0.0254");
    end();
    end();
  }
  if (any(QifList::kFeatureDefinitions, QifList::kFeatureItems)) {
    start("Features");
    doc.Raw("\n");
    list(QifList::kFeatureDefinitions);
    list(QifList::kFeatureNominals);
    list(QifList::kFeatureItems);
    end();
  }
  if (characteristics) {
    start("Characteristics");
    text("FormalStandardId", std::to_string(standardId));
    doc.Raw("\n");
    list(QifList::kCharacteristicDefinitions);
    list(QifList::kCharacteristicNominals);
    list(QifList::kCharacteristicItems);
    end();
  }
  start("Results");
  start("MeasurementResultsSet");
  attribute("n", "1");
  start("MeasurementResults");
  attribute("id", std::to_string(resultsId));
  doc.Raw("\n");
  if (!header.inspectionStart.empty()) {
    start("InspectionTraceability");
    text("InspectionStart", header.inspectionStart);
    end();
  }
  if (!header.source.empty()) {
    start("ExternalFileReferences");
    attribute("n", "1");
    start("ExternalFileReference");
    text("URI", header.source);
    start("FileSpec");
    text("OtherFileSpec", header.sourceForm.empty() ? "records" : header.sourceForm);
    end();
    text("Description", "the result records the program printed");
    end();
    end();
  }
  list(QifList::kMeasuredFeatures);
  list(QifList::kMeasuredPointSets);
  if (!Empty(QifList::kCharacteristicMeasurements)) {
    start("MeasuredCharacteristics");
    doc.Raw("\n");
    list(QifList::kCharacteristicMeasurements);
    end();
  }
  start("InspectionStatus");
  text("InspectionStatusEnum", !header.passed ? "NOT_CALCULATED" : *header.passed ? "PASS" : "FAIL");
  end();
  end();  // MeasurementResults
  end();  // MeasurementResultsSet
  end();  // Results
  end();  // QIFDocument
  Must(xmlTextWriterEndDocument(w));
  doc.Flush();
}

}  // namespace kolvane::tools
