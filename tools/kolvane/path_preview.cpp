#include "tools/kolvane/path_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace kolvane::tools {

namespace {

constexpr double kPanelWidth = 420.0;
constexpr double kPanelHeight = 320.0;
constexpr double kMargin = 30.0;
constexpr double kPi = 3.14159265358979323846;

using Stroke = PreviewStroke;
using Segment = PreviewSegment;
using Marker = PreviewMarker;
using Path = PreviewPath;

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

Vec3 Along(const Vec3& p, const Vec3& d, double t) { return {p.x + d.x * t, p.y + d.y * t, p.z + d.z * t}; }

double Distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

Vec3 Normalised(const Vec3& d) {
  double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return n > 1e-9 ? Vec3{d.x / n, d.y / n, d.z / n} : Vec3{};
}

// Samples an arc of the plan in its plane. The in-plane axes are taken in their
// right-handed order (XY, ZX, YZ), so that clockwise means what it means on the
// machine; the third coordinate stays at the start's value.
std::vector<Vec3> SampleArc(const ArcStep& arc) {
  auto get = [](const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  auto set = [](Vec3& v, int axis, double value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; };
  int u = arc.plane == 3 ? 0 : arc.plane == 2 ? 2 : 1;
  int w = arc.plane == 3 ? 1 : arc.plane == 2 ? 0 : 2;
  double cu = get(arc.center, u), cw = get(arc.center, w);
  double a0 = std::atan2(get(arc.start, w) - cw, get(arc.start, u) - cu);
  double a1 = std::atan2(get(arc.end, w) - cw, get(arc.end, u) - cu);
  double r = std::hypot(get(arc.start, u) - cu, get(arc.start, w) - cw);
  double sweep = a1 - a0;
  if (arc.clockwise) {
    while (sweep >= 0) sweep -= 2 * kPi;
  } else {
    while (sweep <= 0) sweep += 2 * kPi;
  }
  std::vector<Vec3> points;
  const int n = 48;
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    Vec3 p = arc.start;
    set(p, u, cu + r * std::cos(a));
    set(p, w, cw + r * std::sin(a));
    points.push_back(p);
  }
  points.back() = arc.end;
  return points;
}

Path Trace(const Plan& plan) {
  Path path;
  std::optional<Vec3> position;
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const Step& step = plan.steps[i];
    std::string number = std::to_string(i + 1);
    if (const auto* s = std::get_if<MoveStep>(&step)) {
      if (position) path.segments.push_back({*position, s->to, s->isProtected ? Stroke::kProtected : Stroke::kUnprotected});
      position = s->to;
    } else if (const auto* s = std::get_if<MeasureStep>(&step)) {
      Vec3 d = Normalised(s->direction);
      double approach = s->prehit > 0 ? s->prehit : 0.0;
      Vec3 from = approach > 0 ? Along(s->at, d, -approach) : position.value_or(s->at);
      // The measuring macro first travels, protected, from where the probe is to
      // where it starts looking for contact.
      if (position && Distance(*position, from) > 1e-9) path.segments.push_back({*position, from, Stroke::kProtected});
      path.segments.push_back({from, s->at, Stroke::kProbe});
      path.markers.push_back({s->at, number, true});
    } else if (const auto* s = std::get_if<ArcStep>(&step)) {
      std::vector<Vec3> points = SampleArc(*s);
      for (size_t k = 1; k < points.size(); ++k) path.segments.push_back({points[k - 1], points[k], Stroke::kArc});
      position = s->end;
    } else if (const auto* s = std::get_if<TableStep>(&step)) {
      path.notes.push_back("step " + number + ": rotary table " + std::to_string(s->table) + " to " + Num(s->angle) +
                           " deg");
      if (position) path.markers.push_back({*position, number, false});
    } else if (const auto* s = std::get_if<WristStep>(&step)) {
      path.notes.push_back("step " + number + ": wrist to " + Num(s->a) + ", " + Num(s->b));
      if (position) path.markers.push_back({*position, number, false});
    }
  }
  return path;
}

// One view: which coordinates go right and up.
struct View {
  const char* title;
  const char* right;
  const char* up;
  double (*u)(const Vec3&);
  double (*v)(const Vec3&);
};

void RenderView(std::string& svg, const Path& path, const View& view, double offsetX) {
  double minU = 0, maxU = 0, minV = 0, maxV = 0;
  bool any = false;
  auto include = [&](const Vec3& p) {
    double u = view.u(p), v = view.v(p);
    if (!any) {
      minU = maxU = u;
      minV = maxV = v;
      any = true;
    }
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  };
  for (const Segment& s : path.segments) {
    include(s.from);
    include(s.to);
  }
  for (const Marker& m : path.markers) include(m.at);
  double spanU = std::max(maxU - minU, 1.0), spanV = std::max(maxV - minV, 1.0);
  // One scale for both axes, so that circles stay round.
  double scale = std::min((kPanelWidth - 2 * kMargin) / spanU, (kPanelHeight - 2 * kMargin) / spanV);
  double originU = (minU + maxU) / 2, originV = (minV + maxV) / 2;
  auto px = [&](const Vec3& p) { return offsetX + kPanelWidth / 2 + (view.u(p) - originU) * scale; };
  auto py = [&](const Vec3& p) { return 20 + kPanelHeight / 2 - (view.v(p) - originV) * scale; };

  svg += "<g class=\"view\">\n";
  svg += "<rect x=\"" + Num(offsetX) + "\" y=\"20.00\" width=\"" + Num(kPanelWidth) + "\" height=\"" +
         Num(kPanelHeight) + "\" fill=\"white\" stroke=\"#888\"/>\n";
  svg += "<text x=\"" + Num(offsetX + 6) + "\" y=\"14.00\" font-size=\"12\">" + std::string(view.title) + " (" +
         view.right + " right, " + view.up + " up)</text>\n";
  for (const Segment& s : path.segments) {
    const char* style = "";
    switch (s.stroke) {
      case Stroke::kProtected: style = "stroke=\"#1f5fbf\" stroke-width=\"1.5\""; break;
      case Stroke::kUnprotected: style = "stroke=\"#1f5fbf\" stroke-width=\"1.5\" stroke-dasharray=\"5,3\""; break;
      case Stroke::kArc: style = "stroke=\"#7a3fbf\" stroke-width=\"1.5\""; break;
      case Stroke::kProbe: style = "stroke=\"#d02020\" stroke-width=\"2\""; break;
    }
    svg += "<line x1=\"" + Num(px(s.from)) + "\" y1=\"" + Num(py(s.from)) + "\" x2=\"" + Num(px(s.to)) + "\" y2=\"" +
           Num(py(s.to)) + "\" " + style + "/>\n";
  }
  // Labels of markers at the same place are stacked instead of printed over each
  // other (a point measured at several table angles, for example).
  std::vector<std::pair<std::pair<long, long>, int>> placed;
  for (const Marker& m : path.markers) {
    double x = px(m.at), y = py(m.at);
    std::pair<long, long> cell{std::lround(x / 4), std::lround(y / 4)};
    int stacked = 0;
    for (auto& [c, count] : placed)
      if (c == cell) stacked = count++;
    if (stacked == 0) placed.push_back({cell, 1});
    if (m.collision)
      svg += "<path d=\"M" + Num(x - 4) + " " + Num(y - 4) + "L" + Num(x + 4) + " " + Num(y + 4) + "M" + Num(x - 4) +
             " " + Num(y + 4) + "L" + Num(x + 4) + " " + Num(y - 4) + "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    else if (m.isPoint)
      svg += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"3\" fill=\"#d02020\"/>\n";
    else
      svg += "<rect x=\"" + Num(x - 3) + "\" y=\"" + Num(y - 3) + "\" width=\"6\" height=\"6\" fill=\"#2a7a2a\"/>\n";
    svg += "<text x=\"" + Num(x + 5) + "\" y=\"" + Num(y - 5 + 11.0 * stacked) + "\" font-size=\"10\" fill=\"" +
           (m.collision ? "black" : m.isPoint ? "#d02020" : "#2a7a2a") + "\">" + EscapeMarkup(m.label) + "</text>\n";
  }
  svg += "</g>\n";
}

}  // namespace

std::string RenderPathPreview(const Plan& plan) {
  return RenderPreview(Trace(plan), platform::ToUtf8(plan.number + u" " + plan.name));
}

std::string RenderPreview(const PreviewPath& path, std::string_view title) {
  const View top{"Top view", "X", "Y", [](const Vec3& p) { return p.x; }, [](const Vec3& p) { return p.y; }};
  const View side{"Side view", "X", "Z", [](const Vec3& p) { return p.x; }, [](const Vec3& p) { return p.z; }};
  const double width = 2 * kPanelWidth + 30, height = kPanelHeight + 60 + 14.0 * path.notes.size();
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
         "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\" font-family=\"sans-serif\">\n";
  svg += "<title>" + EscapeMarkup(title) + "</title>\n";
  RenderView(svg, path, top, 10);
  RenderView(svg, path, side, 20 + kPanelWidth);
  const double legendY = kPanelHeight + 45;
  svg += "<g class=\"legend\" font-size=\"11\">\n"
         "<line x1=\"10\" y1=\"" + Num(legendY) + "\" x2=\"40\" y2=\"" + Num(legendY) +
         "\" stroke=\"#1f5fbf\" stroke-width=\"1.5\"/><text x=\"45\" y=\"" + Num(legendY + 4) +
         "\">positioning move (dashed: unprotected)</text>\n"
         "<line x1=\"270\" y1=\"" + Num(legendY) + "\" x2=\"300\" y2=\"" + Num(legendY) +
         "\" stroke=\"#7a3fbf\" stroke-width=\"1.5\"/><text x=\"305\" y=\"" + Num(legendY + 4) + "\">circular move</text>\n"
         "<line x1=\"420\" y1=\"" + Num(legendY) + "\" x2=\"450\" y2=\"" + Num(legendY) +
         "\" stroke=\"#d02020\" stroke-width=\"2\"/><circle cx=\"450\" cy=\"" + Num(legendY) +
         "\" r=\"3\" fill=\"#d02020\"/><text x=\"458\" y=\"" + Num(legendY + 4) +
         "\">" + EscapeMarkup(path.pointLegend) + "</text>\n"
         "<rect x=\"640\" y=\"" + Num(legendY - 4) + "\" width=\"6\" height=\"6\" fill=\"#2a7a2a\"/><text x=\"652\" y=\"" +
         Num(legendY + 4) + "\">table or wrist move</text>\n"
         "</g>\n";
  for (size_t i = 0; i < path.notes.size(); ++i)
    svg += "<text x=\"10\" y=\"" + Num(legendY + 22 + 14.0 * i) + "\" font-size=\"11\" fill=\"#2a7a2a\">" +
           EscapeMarkup(path.notes[i]) + "</text>\n";
  svg += "</svg>\n";
  return svg;
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace kolvane::tools
