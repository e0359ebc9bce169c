// The probe-path picture: where moves, probing moves and points land in the views.
#include <gtest/gtest.h>


#include "tools/kolvane/path_preview.h"
#include "tools/kolvane/plan.h"

namespace kolvane::tools {
namespace {

// Every element <tag .../> of the document, in document order.
std::vector<std::string> Elements(const std::string& svg, const std::string& tag) {
  std::vector<std::string> found;
  for (size_t at = svg.find("<" + tag + " "); at != std::string::npos; at = svg.find("<" + tag + " ", at + 1))
    found.push_back(svg.substr(at, svg.find('>', at) - at + 1));
  return found;
}

// The value of attribute name in element.
std::string Attribute(const std::string& element, const std::string& name) {
  size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  at += name.size() + 3;
  return element.substr(at, element.find('"', at) - at);
}

TEST(PathPreview, DrawsMovesProbingMovesAndPointsInBothViews) {
  // Two moves spanning x 0..10, y 0..5, z 0..5, one probing move in -Z at (10, 5, 0).
  Plan plan = ParsePlan(R"({"program": {"number": "O1", "name": "A&B"}, "steps": [
      {"op": "move", "to": [0, 0, 5], "feed": 1},
      {"op": "move", "to": [10, 5, 5], "feed": 1, "protected": false},
      {"op": "measure", "at": [10, 5, 0], "direction": [0, 0, -2], "feed": 1, "prehit": 5}]})",
                        "p.json");
  std::string svg = RenderPathPreview(plan);
  EXPECT_NE(svg.find("<title>O1 A&amp;B</title>"), std::string::npos) << "text is escaped";

  // Top view: x 0..10 and y 0..5 fill 360 pixels across (scale 36), centred on the
  // panel at (220, 180); the side view is the same 430 pixels further right, with z
  // up. The probing move starts 5 above the point.
  std::vector<std::string> lines = Elements(svg, "line");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "<line x1=\"40.00\" y1=\"270.00\" x2=\"400.00\" y2=\"90.00\" stroke=\"#1f5fbf\" stroke-width=\"1.5\" "
            "stroke-dasharray=\"5,3\"/>");
  EXPECT_EQ(lines[1], "<line x1=\"400.00\" y1=\"90.00\" x2=\"400.00\" y2=\"90.00\" stroke=\"#d02020\" stroke-width=\"2\"/>")
      << "seen from above, a probing move in Z is a dot";
  EXPECT_EQ(lines[2],
            "<line x1=\"470.00\" y1=\"90.00\" x2=\"830.00\" y2=\"90.00\" stroke=\"#1f5fbf\" stroke-width=\"1.5\" "
            "stroke-dasharray=\"5,3\"/>");
  EXPECT_EQ(lines[3], "<line x1=\"830.00\" y1=\"90.00\" x2=\"830.00\" y2=\"270.00\" stroke=\"#d02020\" stroke-width=\"2\"/>");
  std::vector<std::string> circles = Elements(svg, "circle");
  ASSERT_EQ(circles.size(), 3u);  // the point in each view and the legend's
  EXPECT_EQ(circles[0], "<circle cx=\"400.00\" cy=\"90.00\" r=\"3\" fill=\"#d02020\"/>");
  EXPECT_EQ(circles[1], "<circle cx=\"830.00\" cy=\"270.00\" r=\"3\" fill=\"#d02020\"/>");
}

TEST(PathPreview, TheMeasuringMacroTravelsFromTheProbeToThePrehitStart) {
  // The probe is at (0, 0, 5); the point (10, 0, 0) is probed in +X from 2 before
  // it. The top view spans x 0..10 (scale 36, centred at x 220, y 180).
  Plan plan = ParsePlan(R"({"program": {"number": "O1", "name": "A"}, "steps": [
      {"op": "move", "to": [0, 0, 5], "feed": 1},
      {"op": "measure", "at": [10, 0, 0], "direction": [1, 0, 0], "feed": 1, "prehit": 2}]})",
                        "p.json");
  std::vector<std::string> lines = Elements(RenderPathPreview(plan), "line");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "<line x1=\"40.00\" y1=\"180.00\" x2=\"328.00\" y2=\"180.00\" stroke=\"#1f5fbf\" stroke-width=\"1.5\"/>");
  EXPECT_EQ(lines[1], "<line x1=\"328.00\" y1=\"180.00\" x2=\"400.00\" y2=\"180.00\" stroke=\"#d02020\" stroke-width=\"2\"/>");
}

TEST(PathPreview, ArcsTurnTheWayTheyAreProgrammed) {
  // A half circle from (1, 0) to (-1, 0) about the origin: counter-clockwise passes
  // through +Y (up in the top view), clockwise through -Y.
  for (const char* direction : {"ccw", "cw"}) {
    SCOPED_TRACE(direction);
    Plan plan = ParsePlan(std::string(R"({"program": {"number": "O1", "name": "A"}, "steps": [
        {"op": "arc", "start": [1, 0, 0], "center": [0, 0, 0], "end": [-1, 0, 0], "direction": ")") +
                              direction + R"(", "feed": 1}]})",
                          "p.json");
    std::string svg = RenderPathPreview(plan);
    std::vector<std::string> lines = Elements(svg, "line");
    ASSERT_GT(lines.size(), 48u);
    // The middle segment of the 48 ends at the top (y 90) or the bottom (y 270).
    EXPECT_EQ(Attribute(lines[23], "y2"), std::string(direction) == "ccw" ? "90.00" : "270.00");
  }
}

}  // namespace
}  // namespace kolvane::tools
