#include "simulation/part_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/simulation_stop.h"

namespace kolvane::simulation {

namespace {

// A contact is found to within this distance (part units).
constexpr double kContactTolerance = 1e-10;
// The search never steps less than this along the move (part units): a surface
// grazed over a shorter stretch is not met.
constexpr double kLeastStep = 1e-6;
constexpr long kMostSteps = 4'000'000;

struct Extent {
  Vec3 low, high;
};

// The bounding box of a finite shape; planes have none.
std::optional<Extent> ExtentOf(const Shape& s) {
  switch (s.type) {
    case FeatureType::kPlane: return std::nullopt;
    case FeatureType::kBox: return Extent{s.point, s.corner};
    case FeatureType::kSphere: {
      Vec3 r{s.radius, s.radius, s.radius};
      return Extent{s.point - r, s.point + r};
    }
    case FeatureType::kBoss:
    case FeatureType::kBore: {
      Vec3 end = s.point + s.axis * s.length, r{s.radius, s.radius, s.radius};
      Vec3 low{std::min(s.point.x, end.x), std::min(s.point.y, end.y), std::min(s.point.z, end.z)};
      Vec3 high{std::max(s.point.x, end.x), std::max(s.point.y, end.y), std::max(s.point.z, end.z)};
      return Extent{low - r, high + r};
    }
  }
  return std::nullopt;
}

}  // namespace

Vec3 RotaryTable::direction() const {
  switch (letter) {
    case 'A': return {1, 0, 0};
    case 'B': return {0, 1, 0};
    default: return {0, 0, 1};
  }
}

PartModel::PartModel(std::vector<PartFeature> features, RotaryTable table)
    : features_(std::move(features)), table_(table) {
  hasHoles_ = std::any_of(features_.begin(), features_.end(), [](const PartFeature& f) { return f.isHole(); });
}

PartModel PartModel::Nominal() const {
  PartModel nominal = *this;
  for (PartFeature& f : nominal.features_) f.actual = f.nominal;
  return nominal;
}

Vec3 PartModel::InTableFrame(const Vec3& p, double angle) const {
  return RotateAbout(p, table_.through, table_.direction(), -angle * kDegree);
}

double PartModel::Clearance(const Pose& pose, size_t* feature) const {
  constexpr double kFar = std::numeric_limits<double>::infinity();
  double material = kFar, hole = kFar;
  size_t nearestMaterial = 0, nearestHole = 0;
  bool turned = false;
  Vec3 onTable;
  for (size_t i = 0; i < features_.size(); ++i) {
    const PartFeature& f = features_[i];
    const Vec3* p = &pose.centre;
    if (f.onTable && table_.letter != 0) {
      if (!turned) {
        onTable = pose.table == 0.0 ? pose.centre : InTableFrame(pose.centre, pose.table);
        turned = true;
      }
      p = &onTable;
    }
    const double d = f.actual.Distance(*p);
    if (f.isHole()) {
      if (d < hole) hole = d, nearestHole = i;
    } else if (d < material) {
      material = d, nearestMaterial = i;
    }
  }
  if (!hasHoles_) {
    if (feature != nullptr) *feature = nearestMaterial;
    return material;
  }
  // The material less the holes. Outside both, where the ball is over a hole's
  // mouth above the material, the nearest part is the edge of the mouth: for a
  // hole that enters its face square, as bores do, its distance is the hypotenuse.
  const double outside = -hole;
  if (feature != nullptr) *feature = material >= outside ? nearestMaterial : nearestHole;
  if (material > 0.0 && outside > 0.0) return std::hypot(material, outside);
  return std::max(material, outside);
}

Contact PartModel::ContactAt(const std::function<Pose(double)>& path, double t, double radius) const {
  Contact c;
  c.at = t;
  const Pose pose = path(t);
  c.centre = pose.centre;
  Clearance(pose, &c.feature);
  // The outward normal: the gradient of the clearance.
  const double h = 1e-6;
  auto at = [&](Vec3 d) { return Clearance(Pose{pose.centre + d, pose.table}); };
  c.normal = Normalised(Vec3{at({h, 0, 0}) - at({-h, 0, 0}), at({0, h, 0}) - at({0, -h, 0}),
                             at({0, 0, h}) - at({0, 0, -h})});
  c.touch = c.centre - c.normal * radius;
  return c;
}

std::optional<Contact> PartModel::FirstContact(const std::function<Pose(double)>& path, double travel,
                                               double radius) const {
  if (features_.empty()) return std::nullopt;
  travel = std::max(travel, kLeastStep);
  auto gap = [&](double t) { return Clearance(path(t)) - radius; };
  const double least = kLeastStep / travel;

  double t = 0.0, g = gap(0.0);
  if (g <= kContactTolerance) {
    // Touching at the start: a contact only when the move goes further in.
    const double t1 = std::min(1.0, least);
    if (gap(t1) <= g) return ContactAt(path, 0.0, radius);
    t = t1;
    g = gap(t1);
  }
  long steps = 0;
  while (t < 1.0) {
    if (++steps > kMostSteps)
      StopRun(StopKind::kError, "the stylus grazes the part along this move for too long to follow (more than " +
                                    std::to_string(kMostSteps) + " search steps)");
    const double next = std::min(1.0, t + std::max(g / travel, least));
    const double gn = gap(next);
    if (gn <= kContactTolerance) {
      // The first point of the step at which the ball touches: the gap falls below
      // the tolerance somewhere in (t, next].
      double lo = t, hi = next;
      if (gn < -kContactTolerance) {
        for (int i = 0; i < 200 && (hi - lo) * travel > kContactTolerance * 0.1; ++i) {
          const double mid = 0.5 * (lo + hi);
          if (gap(mid) <= kContactTolerance) hi = mid;
          else lo = mid;
        }
      }
      return ContactAt(path, hi, radius);
    }
    t = next;
    g = gn;
  }
  return std::nullopt;
}

double PartModel::TableRadius(const Vec3& p) const {
  if (table_.letter == 0) return 0.0;
  const Vec3 v = p - table_.through, d = table_.direction();
  return Length(v - d * Dot(v, d));
}

double PartModel::Top() const {
  double top = -std::numeric_limits<double>::infinity();
  for (const PartFeature& f : features_) {
    if (f.isHole()) continue;
    if (auto e = ExtentOf(f.actual)) top = std::max(top, e->high.z);
    else if (f.actual.axis.z > 0.99) top = std::max(top, f.actual.point.z);
  }
  return std::isfinite(top) ? top : 0.0;
}

double PartModel::Size() const {
  bool any = false;
  Extent all;
  for (const PartFeature& f : features_) {
    auto e = f.isHole() ? std::nullopt : ExtentOf(f.actual);
    if (!e) continue;
    if (!any) all = *e;
    all.low = {std::min(all.low.x, e->low.x), std::min(all.low.y, e->low.y), std::min(all.low.z, e->low.z)};
    all.high = {std::max(all.high.x, e->high.x), std::max(all.high.y, e->high.y), std::max(all.high.z, e->high.z)};
    any = true;
  }
  return any ? Distance(all.low, all.high) : 0.0;
}

}  // namespace kolvane::simulation
