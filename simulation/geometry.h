// Points and directions in machine coordinates, and the few operations the part
// model and the machine need on them.
#pragma once

#include <cmath>

namespace kolvane::simulation {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline double Distance(const Vec3& a, const Vec3& b) { return Length(a - b); }

// a scaled to length 1; a vector shorter than 1e-12 gives the zero vector.
inline Vec3 Normalised(const Vec3& a) {
  const double n = Length(a);
  return n > 1e-12 ? a * (1.0 / n) : Vec3{};
}

// p turned by angle (radians, right-handed) about the line through origin along the
// unit vector axis (Rodrigues' formula).
inline Vec3 RotateAbout(const Vec3& p, const Vec3& origin, const Vec3& axis, double angle) {
  const Vec3 v = p - origin;
  const double c = std::cos(angle), s = std::sin(angle);
  return origin + v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0 - c));
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

}  // namespace kolvane::simulation
