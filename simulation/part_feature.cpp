/*
 * Measures how far a point lies from a feature's surface and derives the made shape from the drawn
 * one. ApplyErrors runs SetAcross, whose unit axis and cross directions Distance then relies on
 * without checking them.
 */
#include "simulation/part_feature.h"

#include <algorithm>
#include <cmath>

namespace kolvane::simulation {

void Shape::SetAcross() {
  axis = Normalised(axis);
  // A direction across the axis: from X, unless the axis runs along X.
  Vec3 reference = std::fabs(axis.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  // Removing the part along the axis leaves a perpendicular; a reference nearly parallel to the
  // axis would leave almost nothing to normalise. Axis Z gives X and Y.
  across1 = Normalised(reference - axis * Dot(reference, axis));
  across2 = Cross(axis, across1);
}

double Shape::Distance(const Vec3& p) const {
  switch (type) {
    case FeatureType::kPlane: {
      const Vec3 v = p - point;
      double wave = formAmplitude != 0.0 && wavelength > 0.0
                        ? formAmplitude * std::cos(2.0 * kPi * Dot(v, across1) / wavelength)
                        : 0.0;
      return Dot(v, axis) - wave;
    }
    case FeatureType::kBox: {
      const Vec3 c = (point + corner) * 0.5, h = (corner - point) * 0.5;
      const Vec3 q{std::fabs(p.x - c.x) - h.x, std::fabs(p.y - c.y) - h.y, std::fabs(p.z - c.z) - h.z};
      const Vec3 outside{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
      // For a box from 0 to 10 on each axis, (13, 14, 5) gives q = (3, 4, -5) and distance 5; (9,
      // 5, 5) gives -1, the nearest face.
      return Length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0);
    }
    case FeatureType::kSphere: return simulation::Distance(p, point) - radius;
    case FeatureType::kBoss:
    case FeatureType::kBore: {
      const Vec3 v = p - point;
      const double u = Dot(v, axis);
      const Vec3 across = v - axis * u;
      const double rho = Length(across);
      double r = radius;
      if (formAmplitude != 0.0 && lobes > 0 && rho > 1e-12)
        r += formAmplitude * std::cos(lobes * std::atan2(Dot(across, across2), Dot(across, across1)));
      const double dr = rho - r;
      // A boss ends at both ends; a bore has a floor at `point` and goes on past
      // its mouth, so that it cuts through whatever lies beyond.
      const double du = type == FeatureType::kBoss ? std::fabs(u - length * 0.5) - length * 0.5 : -u;
      // Beyond both side and end, dr = 3 and du = 4 give 5; inside, the nearer surface counts.
      return std::min(std::max(dr, du), 0.0) + std::hypot(std::max(dr, 0.0), std::max(du, 0.0));
    }
  }
  return 0.0;
}

void PartFeature::ApplyErrors(const FeatureErrors& errors) {
  nominal.SetAcross();
  // Starting afresh from nominal keeps repeated calls from adding up their errors.
  actual = nominal;
  actual.point = actual.point + errors.offset;
  actual.corner = actual.corner + errors.offset;
  if (errors.diameter > 0.0) actual.radius = errors.diameter / 2.0;
  if (Length(errors.direction) > 0.0) {
    actual.axis = errors.direction;
    // The form errors are measured from the cross directions, which must follow the new axis.
    actual.SetAcross();
  }
  actual.formAmplitude = errors.formAmplitude;
  actual.lobes = errors.lobes;
  actual.wavelength = errors.wavelength;
}

}  // namespace kolvane::simulation
