#include "tools/kolvane/dry_run_qif.h"

#include <cmath>

namespace kolvane::tools {

namespace {

using simulation::FeatureType;
using simulation::Vec3;

const char* Prefix(QifFeature::Shape shape) { return shape == QifFeature::Shape::kCircle ? "Circle" : "Plane"; }

const char* Prefix(QifCharacteristic::Kind kind) {
  switch (kind) {
    case QifCharacteristic::Kind::kDiameter: return "Diameter";
    case QifCharacteristic::Kind::kPosition: return "Position";
    case QifCharacteristic::Kind::kFlatness: break;
  }
  return "Flatness";
}

std::string Element(const char* prefix, const char* suffix) { return std::string(prefix) + suffix; }

// Checked by measuring, as a feature item says.
void Measured(QifWriter& qif) {
  qif.Start("DeterminationMode");
  qif.Start("Checked");
  qif.Start("CheckDetails");
  qif.Start("Measured");
  qif.End();
  qif.End();
  qif.End();
  qif.End();
}

void References(QifWriter& qif, const char* list, int id) {
  qif.Start(list);
  qif.Attribute("n", "1");
  qif.Text("Id", std::to_string(id));
  qif.End();
}

// A feature's definition, nominal and item; gives the item's id.
int FeatureOfTheDrawing(QifWriter& qif, const std::string& prefix, const std::string& name, const Vec3& location,
                        const Vec3& normal, const std::optional<double>& diameter, bool internal) {
  const int definition = qif.NewId(), nominal = qif.NewId(), item = qif.NewId();
  qif.StartItem(QifList::kFeatureDefinitions, Element(prefix.c_str(), "FeatureDefinition").c_str(), definition);
  if (diameter) {
    qif.Text("InternalExternal", internal ? "INTERNAL" : "EXTERNAL");
    qif.Text("Diameter", QifWriter::Number(*diameter));
  }
  qif.EndItem();
  qif.StartItem(QifList::kFeatureNominals, Element(prefix.c_str(), "FeatureNominal").c_str(), nominal);
  qif.Text("FeatureDefinitionId", std::to_string(definition));
  qif.Point("Location", location.x, location.y, location.z);
  qif.Point("Normal", normal.x, normal.y, normal.z);
  qif.EndItem();
  qif.StartItem(QifList::kFeatureItems, Element(prefix.c_str(), "FeatureItem").c_str(), item);
  qif.Text("FeatureNominalId", std::to_string(nominal));
  qif.Text("FeatureName", name);
  Measured(qif);
  qif.EndItem();
  return item;
}

void Characteristic(QifWriter& qif, const std::string& feature, int item, int measurement,
                    const QifCharacteristic& c) {
  const char* prefix = Prefix(c.kind);
  const int definition = qif.NewId(), nominal = qif.NewId(), characteristic = qif.NewId();
  qif.StartItem(QifList::kCharacteristicDefinitions, Element(prefix, "CharacteristicDefinition").c_str(), definition);
  if (c.kind == QifCharacteristic::Kind::kDiameter) {
    qif.Start("Tolerance");
    qif.Text("MaxValue", QifWriter::Number(c.upper));
    qif.Text("MinValue", QifWriter::Number(c.lower));
    qif.Text("DefinedAsLimit", "false");
    qif.End();
  } else {
    qif.Text("ToleranceValue", QifWriter::Number(c.upper));
    if (c.kind == QifCharacteristic::Kind::kPosition) {
      qif.Text("MaterialCondition", "NONE");
      qif.Start("ZoneShape");
      qif.Start("DiametricalZone");
      qif.End();
      qif.End();
    }
  }
  qif.EndItem();
  qif.StartItem(QifList::kCharacteristicNominals, Element(prefix, "CharacteristicNominal").c_str(), nominal);
  qif.Text("CharacteristicDefinitionId", std::to_string(definition));
  if (c.kind == QifCharacteristic::Kind::kDiameter) qif.Text("TargetValue", QifWriter::Number(c.nominal));
  qif.EndItem();
  qif.StartItem(QifList::kCharacteristicItems, Element(prefix, "CharacteristicItem").c_str(), characteristic);
  std::string kind = prefix;
  for (char& ch : kind) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  qif.Text("Name", feature + " " + kind);
  References(qif, "FeatureItemIds", item);
  qif.Text("CharacteristicNominalId", std::to_string(nominal));
  qif.EndItem();
  qif.StartItem(QifList::kCharacteristicMeasurements, Element(prefix, "CharacteristicMeasurement").c_str(),
                qif.NewId());
  qif.Start("Status");
  qif.Text("CharacteristicStatusEnum", c.pass() ? "PASS" : "FAIL");
  qif.End();
  qif.Text("CharacteristicItemId", std::to_string(characteristic));
  References(qif, "FeatureMeasurementIds", measurement);
  qif.Text("Value", QifWriter::Number(c.actual));
  qif.EndItem();
}

}  // namespace

DryRunQif DryRunQifOf(const DryRunOutcome& outcome, const simulation::PartModel& part) {
  using Kind = QifCharacteristic::Kind;
  const DryRunInfo& info = outcome.info;
  DryRunQif run;
  run.header.description = "dry run of program " + info.program + " on machine " + std::to_string(info.machine) +
                           " (" + info.machineName + "), part " + info.part;
  run.header.metric = info.metric;
  if (outcome.verdict.overall != Verdict::kNotJudged)
    run.header.passed = outcome.verdict.overall == Verdict::kInTolerance;
  for (size_t i = 0; i < outcome.features.size(); ++i) {
    const FeatureResult& r = outcome.features[i];
    for (const FeaturePoint& p : r.points) {
      QifPoint point;
      point.name = "point " + std::to_string(p.record.high) + "." + std::to_string(p.record.low) + "." +
                   std::to_string(p.record.index);
      point.measured = {p.record.x, p.record.y, p.record.z};
      if (p.measurement != nullptr) {
        point.nominal = p.measurement->nominal;
        point.normal = p.measurement->normal;
      }
      run.points.push_back(point);
    }
    if (!r.feature) continue;
    const simulation::PartFeature& f = part.features()[*r.feature];
    const FeatureFit fit = FitFeature(part, r);
    const std::optional<double> tolerance =
        i < outcome.verdict.features.size() ? outcome.verdict.features[i].tolerance : std::nullopt;
    const bool judged = tolerance.has_value();
    const double band = tolerance.value_or(0.0);
    QifFeature feature;
    feature.name = f.name;
    feature.normal = feature.nominalNormal = f.nominal.axis;
    if (fit.circle) {
      feature.shape = QifFeature::Shape::kCircle;
      feature.internal = f.isHole();
      feature.nominalLocation = fit.nominalCentre;
      feature.location = fit.centre;
      feature.nominalDiameter = fit.nominalDiameter;
      feature.diameter = fit.diameter;
      if (judged) {
        const double off = fit.diameter - fit.nominalDiameter;
        const Vec3 d = fit.centre - fit.nominalCentre;
        const double position = 2 * std::sqrt(simulation::Dot(d, d));
        feature.characteristics = {{Kind::kDiameter, fit.nominalDiameter, fit.diameter, off, -2 * band, 2 * band},
                                   {Kind::kPosition, 0, position, position, 0, 2 * band}};
      }
    } else if (fit.height && f.nominal.type == FeatureType::kPlane) {
      feature.shape = QifFeature::Shape::kPlane;
      feature.nominalLocation = f.nominal.point;
      feature.location = f.nominal.point + f.nominal.axis * fit.meanHeight;
      if (judged) feature.characteristics = {{Kind::kFlatness, 0, fit.flatness, fit.flatness, 0, 2 * band}};
    } else {
      continue;
    }
    run.features.push_back(feature);
  }
  return run;
}

void WriteDryRunQif(const std::string& path, const DryRunQif& run) {
  QifWriter qif;
  for (const QifPoint& p : run.points) {
    std::optional<int> item;
    if (p.nominal) item = FeatureOfTheDrawing(qif, "Point", p.name, *p.nominal, p.normal, std::nullopt, false);
    qif.StartItem(QifList::kMeasuredFeatures, "PointFeatureMeasurement", qif.NewId());
    if (item) qif.Text("FeatureItemId", std::to_string(*item));
    else qif.Text("FeatureName", p.name);
    qif.Point("Location", p.measured.x, p.measured.y, p.measured.z);
    qif.EndItem();
  }
  for (const QifFeature& f : run.features) {
    const std::string prefix = Prefix(f.shape);
    const bool circle = f.shape == QifFeature::Shape::kCircle;
    const int item = FeatureOfTheDrawing(qif, prefix, f.name, f.nominalLocation, f.nominalNormal,
                                         circle ? std::optional<double>(f.nominalDiameter) : std::nullopt, f.internal);
    const int measurement = qif.NewId();
    qif.StartItem(QifList::kMeasuredFeatures, Element(prefix.c_str(), "FeatureMeasurement").c_str(), measurement);
    qif.Text("FeatureItemId", std::to_string(item));
    qif.Point("Location", f.location.x, f.location.y, f.location.z);
    qif.Point("Normal", f.normal.x, f.normal.y, f.normal.z);
    if (circle) qif.Text("Diameter", QifWriter::Number(f.diameter));
    qif.EndItem();
    for (const QifCharacteristic& c : f.characteristics) Characteristic(qif, f.name, item, measurement, c);
  }
  OutputFile out(path, "QIF document");
  qif.Finish(run.header, out);
  out.Commit();
}

}  // namespace kolvane::tools
