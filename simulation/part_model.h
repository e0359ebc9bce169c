// The simulated part: its features in machine coordinates, some of them on a
// rotary table that turns them, and where the stylus ball meets them. The solid is
// the union of the planes, boxes, spheres and bosses, less the bores.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "simulation/geometry.h"
#include "simulation/part_feature.h"

namespace kolvane::simulation {

// The rotary table the on-table features stand on: it turns them by its angle
// (degrees, right-handed) about the line through `through` along the axis of its
// letter (A about X, B about Y, C about Z).
struct RotaryTable {
  char letter = 0;  // 'A', 'B' or 'C'; 0 when the part has no table
  Vec3 through;

  Vec3 direction() const;
};

// Where the stylus ball is: its centre, and the angle of the rotary table.
struct Pose {
  Vec3 centre;
  double table = 0.0;
};

// Where a move of the ball first meets the part.
struct Contact {
  Vec3 centre;     // the ball's centre at the contact
  Vec3 touch;      // the point of the surface the ball touches (machine coordinates)
  Vec3 normal;     // the surface's outward normal there
  size_t feature = 0;  // index of the feature touched
  double at = 0.0;     // where on the move, 0 to 1
};

class PartModel {
 public:
  PartModel() = default;
  PartModel(std::vector<PartFeature> features, RotaryTable table);

  // The same part as drawn: every feature without its errors.
  PartModel Nominal() const;

  const std::vector<PartFeature>& features() const { return features_; }
  const RotaryTable& table() const { return table_; }
  bool empty() const { return features_.empty(); }

  // The signed distance of the ball centre from the solid at pose (positive
  // outside); with feature, the index of the feature nearest. A part without
  // features is infinitely far.
  double Clearance(const Pose& pose, size_t* feature = nullptr) const;

  // The first pose of path(t), t from 0 to 1, at which a ball of radius touches the
  // solid, or nothing. travel bounds how far the ball moves relative to any feature
  // over the whole path (its length plus what the table's turn carries a point
  // along). A path that starts touching and leaves the surface does not touch.
  // Gives up (SimulationStop, kError) on a path that grazes a surface for millions
  // of steps.
  std::optional<Contact> FirstContact(const std::function<Pose(double)>& path, double travel, double radius) const;

  // The distance of p from the table's axis (0 without a table).
  double TableRadius(const Vec3& p) const;
  // The highest z of the part's finite features and of planes facing up (for a
  // start above the part), and the size of its bounding box; 0 for an empty part.
  double Top() const;
  double Size() const;

 private:
  Vec3 InTableFrame(const Vec3& p, double angle) const;
  Contact ContactAt(const std::function<Pose(double)>& path, double t, double radius) const;

  std::vector<PartFeature> features_;
  RotaryTable table_;
  bool hasHoles_ = false;
};

}  // namespace kolvane::simulation
