// One feature of a simulated part: a plane, a box, a sphere, a boss (a solid
// cylinder) or a bore (a cylindrical hole), in machine coordinates, with the
// errors by which the made part differs from its drawing.
#pragma once

#include <string>

#include "simulation/geometry.h"

namespace kolvane::simulation {

enum class FeatureType { kPlane, kBox, kSphere, kBoss, kBore };

// The geometry of a feature.
//   plane: `point` on the face, `axis` its outward normal (material lies behind it;
//          a plane is the face of a half-space);
//   box: corners `point` (least x, y, z) and `corner` (greatest), axis-parallel;
//   sphere: centre `point`, `radius`;
//   boss: the axis from `point` along the unit `axis` for `length`, `radius`;
//   bore: the same, `point` the centre of its floor and `length` the depth to its
//         mouth; the hole goes on past the mouth without end.
// Form: a plane waves by `formAmplitude` * cos(2 pi u / wavelength) along its first
// in-plane direction; a boss or bore's radius varies by formAmplitude * cos(lobes
// theta) about its axis.
struct Shape {
  FeatureType type = FeatureType::kPlane;
  Vec3 point, axis{0, 0, 1}, corner;
  double length = 0.0, radius = 0.0;
  double formAmplitude = 0.0;
  int lobes = 0;
  double wavelength = 0.0;
  Vec3 across1{1, 0, 0}, across2{0, 1, 0};  // unit directions across the axis / in the plane

  // Sets across1 and across2 from axis (call after axis is set).
  void SetAcross();
  // The signed distance of p from the shape's surface: positive outside the solid
  // (for a bore, outside the hole), negative inside. Exact for planes, boxes,
  // spheres and round cylinders; a close bound with form errors.
  double Distance(const Vec3& p) const;
};

// The errors of a made feature.
struct FeatureErrors {
  Vec3 offset;            // position error: the whole feature is displaced by it
  double diameter = 0.0;  // the made diameter; 0 when it is the nominal one
  Vec3 direction;         // the made axis or normal; zero when it is the nominal one
  double formAmplitude = 0.0;
  int lobes = 0;
  double wavelength = 0.0;
};

struct PartFeature {
  std::string name;
  Shape nominal;
  Shape actual;       // nominal with the errors applied
  bool onTable = false;  // turns with the rotary table

  bool isHole() const { return nominal.type == FeatureType::kBore; }
  // Makes `actual` from `nominal` and errors.
  void ApplyErrors(const FeatureErrors& errors);
};

}  // namespace kolvane::simulation
