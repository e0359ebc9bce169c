#include "tools/kolvane/dry_run_page.h"

#include <cmath>
#include <cstdio>

#include "tools/kolvane/dry_run_preview.h"
#include "tools/kolvane/path_preview.h"

namespace kolvane::tools {

namespace {

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// The class of a verdict's colour.
const char* ClassOf(Verdict v) {
  switch (v) {
    case Verdict::kInTolerance: return "in";
    case Verdict::kOutOfTolerance: return "out";
    case Verdict::kNotJudged: break;
  }
  return "none";
}

// The class of a deviation against a tolerance: within half of it, within it, beyond it.
const char* DeviationClass(const PointVerdict& p, std::optional<double> tolerance) {
  if (!tolerance) return "none";
  if (!p.nominal || std::fabs(p.deviation) > *tolerance) return "out";
  return std::fabs(p.deviation) > *tolerance / 2 ? "near" : "in";
}

std::string Cell(const std::string& text, const char* cls = nullptr) {
  return std::string(cls ? "<td class=\"" + std::string(cls) + "\">" : "<td>") + EscapeMarkup(text) + "</td>";
}

// The picture of the run without its XML declaration, to stand inline in the page.
std::string InlinePicture(const DryRunOutcome& o) {
  std::string svg = RenderDryRunPreview(o.run, o.info.program);
  if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);
  return svg;
}

std::string VerdictText(const DryRunOutcome& o) {
  if (o.run.stop) return "Stopped: the program did not run to its end";
  if (!o.offPlan.empty()) return "Off the plan: the program does not measure where the plan asks";
  if (o.verdict.overall == Verdict::kNotJudged) return "Ran to its end; not judged (no tolerance given)";
  return std::string("Ran to its end; ") + VerdictName(o.verdict.overall);
}

std::string VerdictClass(const DryRunOutcome& o) {
  if (o.run.stop || !o.offPlan.empty()) return "out";
  return ClassOf(o.verdict.overall);
}

std::string FeatureTable(const FeatureVerdict& f, bool metric) {
  std::string out = "<section class=\"feature\">\n<h2>";
  out += f.name.empty() ? std::string("Points no measurement made") : EscapeMarkup("\"" + f.name + "\" (" + f.type + ")");
  out += "</h2>\n<p>";
  out += std::to_string(f.points.size()) + (f.points.size() == 1 ? " point" : " points");
  if (f.tolerance)
    out += ", tolerance &#177;" + Fixed(*f.tolerance) + (metric ? " mm" : " in") + ": <span class=\"" +
           ClassOf(f.verdict) + "\">" + VerdictName(f.verdict) + "</span>, largest deviation " + Fixed(f.worst);
  else
    out += ", no tolerance";
  if (f.fit.circle)
    out += "; circle: centre X" + Fixed(f.fit.centre.x) + " Y" + Fixed(f.fit.centre.y) + ", diameter " +
           Fixed(f.fit.diameter) + " (drawn " + Fixed(f.fit.nominalDiameter) + ")";
  else if (f.fit.height)
    out += "; face: " + Fixed(f.fit.meanHeight) + " from the drawn face on average, flatness " + Fixed(f.fit.flatness);
  out += "</p>\n<table>\n<tr><th>high</th><th>low</th><th>index</th><th>line</th><th>X</th><th>Y</th><th>Z</th>"
         "<th>nominal X</th><th>nominal Y</th><th>nominal Z</th><th>deviation</th></tr>\n";
  for (const PointVerdict& p : f.points) {
    out += "<tr>" + Cell(std::to_string(p.high)) + Cell(std::to_string(p.low)) + Cell(std::to_string(p.index)) +
           Cell(p.programLine ? std::to_string(p.programLine) : "") + Cell(Fixed(p.actual.x)) +
           Cell(Fixed(p.actual.y)) + Cell(Fixed(p.actual.z));
    if (p.nominal)
      out += Cell(Fixed(p.nominal->x)) + Cell(Fixed(p.nominal->y)) + Cell(Fixed(p.nominal->z)) +
             Cell(Fixed(p.deviation), DeviationClass(p, f.tolerance));
    else
      out += "<td colspan=\"3\">no surface as drawn</td>" + Cell("", DeviationClass(p, f.tolerance));
    out += "</tr>\n";
  }
  return out + "</table>\n</section>\n";
}

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "h1{font-size:1.4em}h2{font-size:1.1em;margin-bottom:.2em}"
    ".verdict{font-size:1.3em;font-weight:bold;padding:.4em .8em;display:inline-block;border-radius:4px}"
    ".verdict.in{background:#cdeccd}.verdict.out{background:#f6c6c6}.verdict.none{background:#e4e4e4}"
    "span.in{color:#16701a;font-weight:bold}span.out{color:#b01010;font-weight:bold}"
    "table{border-collapse:collapse;font-family:monospace}td,th{border:1px solid #bbb;padding:2px 6px;text-align:right}"
    "td.in{background:#cdeccd}td.near{background:#f5e9a8}td.out{background:#f6c6c6}"
    "ul.findings li{color:#b01010}svg{max-width:100%;height:auto;border:1px solid #ddd}";

}  // namespace

std::string RenderDryRunPage(const DryRunOutcome& o, const simulation::PartModel&) {
  const DryRunInfo& info = o.info;
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  page += EscapeMarkup("Dry run of " + info.program) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  page += "<h1>" + EscapeMarkup("Dry run of " + info.program) + "</h1>\n<p>" +
          EscapeMarkup("machine " + std::to_string(info.machine) + " (" + info.machineName + "), " +
                       (info.metric ? "mm" : "inch") + ", part " + info.part) +
          "</p>\n";
  page += "<p class=\"verdict " + VerdictClass(o) + "\" id=\"verdict\">" + EscapeMarkup(VerdictText(o)) + "</p>\n";
  if (o.run.stop)
    page += "<p class=\"stop\">" + EscapeMarkup("Stopped at " + o.run.stop->Describe() +
                                                (o.stopStep.empty() ? "" : " (" + o.stopStep + ")")) +
            "</p>\n";
  if (!o.offPlan.empty()) {
    page += "<h2>Off the plan</h2>\n<ul class=\"findings\">\n";
    for (const std::string& d : o.offPlan) page += "<li>" + EscapeMarkup(d) + "</li>\n";
    page += "</ul>\n";
  }
  page += "<p>" + std::to_string(o.run.steps) + " blocks, " + std::to_string(o.run.trace.measurements.size()) +
          " contacts, " + std::to_string(o.read.points.size()) + " stored points read back</p>\n";
  page += "<h2>Probe path and contacts</h2>\n" + InlinePicture(o);
  for (const FeatureVerdict& f : o.verdict.features) page += FeatureTable(f, info.metric);
  return page + "</body>\n</html>\n";
}

}  // namespace kolvane::tools
