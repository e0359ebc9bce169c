// QIF 3.0 documents end to end: `kolvane results --qif` for the printed records of
// every dialect form and `kolvane simulate --qif` for the bundled dry runs, each
// document validated by xmllint against the QIF 3.0 schemas; the characteristics
// of a dry run with tolerances; host text escaped; and a failed write leaves
// nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "qif_validation.h"
#include "results/record_form.h"
#include "tests/results/control_printers.h"
#include "tools/kolvane/dry_run_qif.h"

namespace kolvane::tools::testing {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A run of machine 6 as the form prints it: the program name, the clock where the
// form prints it, a probe, two stored points of element (2, 1), its evaluation and
// the end of execution.
std::string CaptureInForm(const results::RecordForm& form, const std::string& name) {
  const auto hex = [](results::NameText how, const std::string& text) {
    return how == results::NameText::kHex ? results::testing::HexText(text) : text;
  };
  const std::pair<int32_t, std::string> lines[] = {
      {results::kRecordProgramName, "1 6 M " + hex(form.programName, name)},
      {results::kRecordTimestamp, "14 6 2026 12 31 20 59 3"},
      {results::kRecordProbeRadius, "11 6 " + hex(form.probeNames, "PRB") + " " + hex(form.probeNames, "TIP") + " 0.25"},
      {results::kRecordStoredPoint, "10 6 2 1 1 0.5 0.5 0.0012 0.0 0.0"},
      {results::kRecordStoredPoint, "10 6 2 1 2 3.5 0.5 -0.0008 0.0 0.0"},
      {results::kRecordEvaluate, "4 6 2 1"},
      {results::kRecordExecuteEnd, "3 6"},
      {results::kRecordExecutionDone, "9 6"},
  };
  std::string capture;
  for (const auto& [code, text] : lines)
    if (form.codes.Has(code)) capture += text + std::string(form.lineEndText) + "\r\n";
  return capture;
}

TEST(KolvaneQif, TheRecordsOfEveryDialectFormValidate) {
  KOLVANE_REQUIRE_QIF_SCHEMAS();
  TempDir dir;
  for (const results::Dialect& d : results::Dialects()) {
    if (d.form == nullptr) continue;
    const std::string name(d.name);
    WriteFile(dir / (name + ".txt"), CaptureInForm(*d.form, "TOP-FACE"));
    const std::string qif = dir / (name + ".qif");
    RunResult r = RunKolvane({"results", "--dialect", name, dir / (name + ".txt"), "--qif", qif}, dir.path());
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(QifValidationErrors(qif), "") << name;
    const std::string document = ReadFile(qif);
    EXPECT_EQ(Count(document, "<PointFeatureMeasurement "), 2u) << name;
    EXPECT_EQ(Count(document, "<GroupFeatureMeasurement "), 1u) << name;
    EXPECT_NE(document.find("<Points>0.5 0.5 0.0012 3.5 0.5 -0.0008</Points>"), std::string::npos) << name;
    EXPECT_NE(document.find("program &quot;TOP-FACE&quot; on machine 6"), std::string::npos) << name;
    EXPECT_NE(document.find("<UnitName>mm</UnitName>"), std::string::npos) << name;
    if (d.form->codes.Has(results::kRecordTimestamp)) {
      EXPECT_NE(document.find("<InspectionStart>2026-12-31T20:59:03</InspectionStart>"), std::string::npos) << name;
    }
  }
  // Nothing but the captures and the documents: no temporary file is left.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(file.ends_with(".txt") || file.ends_with(".qif")) << file;
  }
}

TEST(KolvaneQif, HostTextIsEscapedAndWhatXmlCannotHoldIsReplaced) {
  KOLVANE_REQUIRE_QIF_SCHEMAS();
  TempDir dir;
  // A name with markup, quotes and a control character (U+0001), from its hexadecimal text.
  WriteFile(dir / "cap.txt", "1 6 I 003c0061003e0026002200270001\r\n10 6 1 1 1 1 2 3 0 0\r\n4 6 1 1\r\n");
  RunResult r = RunKolvane({"results", dir / "cap.txt", "--qif", dir / "out.qif"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(QifValidationErrors(dir / "out.qif"), "");
  EXPECT_NE(ReadFile(dir / "out.qif").find("program &quot;&lt;a&gt;&amp;&quot;'\xEF\xBF\xBD&quot;"), std::string::npos)
      << ReadFile(dir / "out.qif");
}

TEST(KolvaneQif, AGroupKeepsTheFirstPointsOfAHugeElement) {
  KOLVANE_REQUIRE_QIF_SCHEMAS();
  TempDir dir;
  std::string capture = "1 6 M 0041\r\n";
  for (int i = 1; i <= 5000; ++i) capture += "10 6 3 1 " + std::to_string(i) + " " + std::to_string(i) + " 0 0 0 0\r\n";
  capture += "4 6 3 1\r\n4 6 3 1\r\n";  // the second evaluation finds no new points
  WriteFile(dir / "cap.txt", capture);
  RunResult r = RunKolvane({"results", "--csv", dir / "cap.txt", "--qif", dir / "out.qif"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(QifValidationErrors(dir / "out.qif"), "");
  const std::string document = ReadFile(dir / "out.qif");
  EXPECT_EQ(Count(document, "<PointFeatureMeasurement "), 5000u);
  EXPECT_NE(document.find("<FeatureName>element 3.1 (the first 4096 of its 5000 points)</FeatureName>"),
            std::string::npos);
  EXPECT_NE(document.find("count=\"4096\""), std::string::npos);
  EXPECT_NE(document.find("<FeatureName>element 3.1</FeatureName></GroupFeatureMeasurement>"), std::string::npos);
}

TEST(KolvaneQif, EveryBundledDryRunValidates) {
  KOLVANE_REQUIRE_QIF_SCHEMAS();
  TempDir home;
  // The dry-run machine of docs/dry-run.md.
  ASSERT_EQ(RunKolvane({"machines", "add", "2", "--name", "DryRun", "--from", "1", "--set",
                        "MoveString=G65P9810X%xY%yZ%zF%v", "--set", "MoveUnprotectedString=G01X%xY%yZ%zF%v", "--set",
                        "ReqMeasString=G65P9821X%xY%yZ%zI%iJ%jK%kQ%pF%f", "--set", "ReqMeasStringZ=G65P9811X%z",
                        "--home", home.path()},
                       home.path())
                .status,
            0);
  // The bore's part and the plane's plan give tolerances: their characteristics
  // come with verdicts, and the document's verdict is the run's.
  struct Case {
    const char* plan;
    const char* feature;
    std::vector<std::string> characteristics;
  };
  const Case cases[] = {
      {"bore", "<CircleFeatureMeasurement ", {"<DiameterCharacteristicMeasurement ", "<PositionCharacteristicMeasurement "}},
      {"plane", "<PlaneFeatureMeasurement ", {"<FlatnessCharacteristicMeasurement "}},
      {"rotary", "<PointFeatureMeasurement ", {}}};
  for (const Case& c : cases) {
    const std::string qif = home / (std::string(c.plan) + ".qif");
    RunResult r = RunKolvane({"simulate", ExamplePlan(std::string(c.plan) + ".json"), "--part",
                              ExamplePlan(std::string(c.plan) + ".part.json"), "--machine", "2", "--qif", qif, "--home",
                              home.path()},
                             home.path());
    ASSERT_EQ(r.status, 0) << c.plan << ": " << r.err;
    EXPECT_EQ(QifValidationErrors(qif), "") << c.plan;
    const std::string document = ReadFile(qif);
    EXPECT_NE(document.find(c.feature), std::string::npos) << c.plan;
    EXPECT_NE(document.find("<PointFeatureNominal "), std::string::npos) << c.plan << ": the points have nominals";
    for (const std::string& characteristic : c.characteristics)
      EXPECT_NE(document.find(characteristic), std::string::npos) << c.plan << ": " << characteristic;
    EXPECT_EQ(Count(document, "<CharacteristicStatusEnum>PASS</CharacteristicStatusEnum>"), c.characteristics.size())
        << c.plan;
    EXPECT_NE(document.find("<InspectionStatusEnum>PASS</InspectionStatusEnum>"), std::string::npos) << c.plan;
  }

  // Out of tolerance: the bore held to a tenth of a thousandth.
  std::string part = ReadFile(ExamplePlan("bore.part.json"));
  part.replace(part.find("\"tolerance\": 0.002"), 18, "\"tolerance\": 0.0001");
  WriteFile(home / "tight.part.json", part);
  RunResult tight = RunKolvane({"simulate", ExamplePlan("bore.json"), "--part", home / "tight.part.json", "--machine",
                                "2", "--qif", home / "tight.qif", "--home", home.path()},
                               home.path());
  EXPECT_EQ(tight.status, 9) << tight.err;
  EXPECT_EQ(QifValidationErrors(home / "tight.qif"), "");
  const std::string document = ReadFile(home / "tight.qif");
  EXPECT_NE(document.find("<CharacteristicStatusEnum>FAIL</CharacteristicStatusEnum>"), std::string::npos);
  EXPECT_NE(document.find("<InspectionStatusEnum>FAIL</InspectionStatusEnum>"), std::string::npos);
  EXPECT_NE(document.find("<MaxValue>0.0002</MaxValue><MinValue>-0.0002</MinValue>"), std::string::npos)
      << "the diameter may differ by twice the band";
}

TEST(KolvaneQif, CharacteristicsCarryNominalActualToleranceAndVerdict) {
  KOLVANE_REQUIRE_QIF_SCHEMAS();
  using Kind = QifCharacteristic::Kind;
  DryRunQif run;
  run.header.description = "a bore and a face";
  run.header.metric = true;
  run.header.passed = false;  // the run's verdict
  QifFeature bore{"bore", QifFeature::Shape::kCircle, true, {0, 0, -5}, {0, 0, 1}, {0.01, 0, -5}, {0, 0, 1}, 20,
                  20.004, {}};
  bore.characteristics = {{Kind::kDiameter, 20, 20.004, 0.004, -0.01, 0.01},
                          {Kind::kPosition, 0, 0.02, 0.02, 0, 0.05}};
  QifFeature face{"top", QifFeature::Shape::kPlane, false, {0, 0, 0}, {0, 0, 1}, {0, 0, 0.001}, {0, 0, 1}, 0, 0, {}};
  face.characteristics = {{Kind::kFlatness, 0, 0.006, 0.006, 0, 0.005}};
  run.features = {bore, face};
  run.points = {{"point 1.1.1", {10, 0, -5}, simulation::Vec3{10, 0, -5}, {1, 0, 0}},
                {"point 1.1.2", {0, 0, 9}, std::nullopt, {}}};
  TempDir dir;
  WriteDryRunQif(dir / "run.qif", run);
  EXPECT_EQ(QifValidationErrors(dir / "run.qif"), "");
  const std::string document = ReadFile(dir / "run.qif");
  EXPECT_EQ(Count(document, "<CharacteristicStatusEnum>PASS</CharacteristicStatusEnum>"), 2u);
  EXPECT_EQ(Count(document, "<CharacteristicStatusEnum>FAIL</CharacteristicStatusEnum>"), 1u);
  EXPECT_NE(document.find("<InspectionStatusEnum>FAIL</InspectionStatusEnum>"), std::string::npos);
  EXPECT_NE(document.find("<TargetValue>20</TargetValue>"), std::string::npos);
  EXPECT_NE(document.find("<Value>20.004</Value>"), std::string::npos);
  EXPECT_NE(document.find("<MaxValue>0.01</MaxValue><MinValue>-0.01</MinValue>"), std::string::npos);
}

TEST(KolvaneQif, ADocumentThatCannotBeWrittenLeavesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows build writes no QIF";
#endif
  TempDir dir;
  WriteFile(dir / "cap.txt", "10 6 1 1 1 1 2 3 0 0\r\n");
  RunResult r = RunKolvane({"results", dir / "cap.txt", "--qif", dir / "missing/out.qif"}, dir.path());
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("the directory"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "the path fails before the reading";
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace kolvane::tools::testing
