// The part model: distances of the stylus centre from each kind of feature, and
// where a move of the ball first meets the part.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/part_model.h"

namespace kolvane::simulation {
namespace {

PartFeature Feature(FeatureType type, Vec3 point, Vec3 axis, double length, double radius, Vec3 corner = {},
                    FeatureErrors errors = {}) {
  PartFeature f;
  f.name = "f";
  f.nominal.type = type;
  f.nominal.point = point;
  f.nominal.axis = axis;
  f.nominal.length = length;
  f.nominal.radius = radius;
  f.nominal.corner = corner;
  f.ApplyErrors(errors);
  return f;
}

TEST(PartModel, DistancesOfEachFeature) {
  const PartFeature box = Feature(FeatureType::kBox, {-1, -1, -1}, {0, 0, 1}, 0, 0, {1, 1, 0});
  const PartFeature sphere = Feature(FeatureType::kSphere, {5, 0, 0}, {0, 0, 1}, 0, 2);
  const PartFeature boss = Feature(FeatureType::kBoss, {0, 0, 0}, {0, 0, 1}, 2, 1);
  const PartFeature plane = Feature(FeatureType::kPlane, {0, 0, 1}, {0, 0, 1}, 0, 0);
  struct Case {
    const PartFeature* feature;
    Vec3 p;
    double distance;
  } cases[] = {
      {&box, {0, 0, 2}, 2},                            // over a face
      {&box, {2, 2, 1}, std::sqrt(3.0)},               // off a corner
      {&box, {0, 0, -0.25}, -0.25},                    // inside, nearest the top
      {&sphere, {5, 0, 3}, 1},
      {&boss, {3, 0, 1}, 2},                           // off its side
      {&boss, {0, 0, 3}, 1},                           // over its end
      {&boss, {2, 0, 3}, std::sqrt(2.0)},              // off its edge
      {&plane, {7, -3, 1.5}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(c.feature->actual.Distance(c.p), c.distance, 1e-12);
  }
}

TEST(PartModel, ABoreCutsTheMaterialAndGoesOnPastItsMouth) {
  // A bore of radius 1, 2 deep, in a block whose top is at Z0.
  PartModel part({Feature(FeatureType::kBox, {-3, -3, -3}, {0, 0, 1}, 0, 0, {3, 3, 0}),
                  Feature(FeatureType::kBore, {0, 0, -2}, {0, 0, 1}, 2, 1)},
                 {});
  size_t feature = 9;
  EXPECT_NEAR(part.Clearance({{0.25, 0, -1}}, &feature), 0.75, 1e-12);  // to the wall
  EXPECT_EQ(feature, 1u);
  EXPECT_NEAR(part.Clearance({{0, 0, -1.5}}), 0.5, 1e-12);                // to the floor
  EXPECT_NEAR(part.Clearance({{0, 0, 2}}), std::hypot(2.0, 1.0), 1e-12);  // to the mouth's edge
  EXPECT_NEAR(part.Clearance({{2, 0, 0.5}}, &feature), 0.5, 1e-12);      // over the top face
  EXPECT_EQ(feature, 0u);
}

TEST(PartModel, TheFirstContactOfAMove) {
  PartModel part({Feature(FeatureType::kPlane, {0, 0, 0}, {0, 0, 1}, 0, 0)}, {});
  auto line = [](Vec3 a, Vec3 b) { return [a, b](double t) { return Pose{a + (b - a) * t}; }; };
  // Down onto the face with a ball of radius 0.25: the centre stops 0.25 above it.
  auto down = part.FirstContact(line({1, 2, 3}, {1, 2, -1}), 4, 0.25);
  ASSERT_TRUE(down.has_value());
  EXPECT_NEAR(down->centre.z, 0.25, 1e-9);
  EXPECT_NEAR(down->at, 0.6875, 1e-9);
  EXPECT_NEAR(down->normal.z, 1.0, 1e-6);
  EXPECT_NEAR(down->touch.z, 0.0, 1e-6);
  // Leaving the face from the contact touches nothing; along it above, neither.
  EXPECT_FALSE(part.FirstContact(line(down->centre, {1, 2, 3}), 3, 0.25));
  EXPECT_FALSE(part.FirstContact(line({0, 0, 0.3}, {10, 0, 0.3}), 10, 0.25));
}

TEST(PartModel, FormAndPositionErrorsMoveTheSurface) {
  FeatureErrors errors;
  errors.offset = {0.5, 0, 0};
  errors.diameter = 2.2;
  errors.formAmplitude = 0.01;
  errors.lobes = 3;
  const PartFeature boss = Feature(FeatureType::kBoss, {0, 0, 0}, {0, 0, 1}, 2, 1, {}, errors);
  // Along the lobe at angle 0 (across1 is +X for a Z axis): radius 1.1 + 0.01.
  EXPECT_NEAR(boss.actual.Distance({3, 0, 1}), 3 - 0.5 - 1.11, 1e-12);
  // Between lobes, at 60 degrees: 1.1 - 0.01.
  const double a = 60 * kDegree;
  EXPECT_NEAR(boss.actual.Distance({0.5 + 2 * std::cos(a), 2 * std::sin(a), 1}), 2 - 1.09, 1e-12);
  EXPECT_NEAR(boss.nominal.Distance({3, 0, 1}), 2, 1e-12);
}

}  // namespace
}  // namespace kolvane::simulation
