// A QIF 3.0 document (the quality world's exchange format for measurement
// results, namespace http://qifstandards.org/xsd/qif3), written with libxml2's
// text writer so that every text is escaped as XML wants it. The items of each
// list (the feature definitions, the measured features, ...) are written as they
// come and put aside in a spool, because QIF heads each list with its count and
// orders the lists by kind; Finish writes the document around them. Memory stays
// bounded however many items there are.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/kolvane/output_file.h"

namespace kolvane::tools {

// The lists of a document, in the order the document holds them.
enum class QifList {
  kFeatureDefinitions,
  kFeatureNominals,
  kFeatureItems,
  kCharacteristicDefinitions,
  kCharacteristicNominals,
  kCharacteristicItems,
  kMeasuredFeatures,
  kMeasuredPointSets,
  kCharacteristicMeasurements,
};

// What the document says about itself and the measurement.
struct QifHeader {
  std::string description;        // the program and the machine, as a reader should see them
  std::optional<bool> metric;     // the file's units (mm or inch, degrees); nothing: not known
  std::string inspectionStart;    // xs:dateTime, "2026-12-31T20:59:00"; empty: not known
  std::string source;             // the file the results were read from; empty: none
  std::string sourceForm;         // how its records were printed ("fanuc")
  std::optional<bool> passed;     // the verdict over every characteristic; nothing: none was judged
};

class QifWriter {
 public:
  QifWriter();
  ~QifWriter();
  QifWriter(const QifWriter&) = delete;
  QifWriter& operator=(const QifWriter&) = delete;

  // A new QIF id, unique in the document (ids count from 1).
  int NewId();

  // One item of a list: <element id="id"> ... </element>. Between StartItem and
  // EndItem, Start/Text/End write its content.
  void StartItem(QifList list, const char* element, int id);
  void EndItem();
  void Start(const char* element);
  void Attribute(const char* name, std::string_view value);
  void End();
  // <element>text</element>
  void Text(const char* element, std::string_view text);
  // <element>x y z</element>
  void Point(const char* element, double x, double y, double z);

  bool Empty(QifList list) const;

  // Writes the whole document to out.
  void Finish(const QifHeader& header, OutputFile& out);

  // A number as QIF writes it: the shortest text that reads back as the same double.
  static std::string Number(double value);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kolvane::tools
