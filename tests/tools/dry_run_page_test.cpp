// The dry run's HTML page in a real browser: headless Chromium loads the page that
// `kolvane simulate --html` writes, and the test reads what it rendered (the DOM
// after loading) and checks that its screenshot is not a blank page. Texts of the
// part file reach the page escaped; the page runs no script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_runner.h"

namespace kolvane::tools::testing {
namespace {

#ifndef _WIN32

// Runs headless Chromium on the page with one more option (--dump-dom or
// --screenshot=FILE); its standard output is written to out. A profile of its own
// lets tests run side by side.
int RunChromium(const TempDir& dir, const std::string& option, const std::string& page, const std::string& out) {
  const std::string command = "timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                              "--no-first-run --window-size=1000,1400 --user-data-dir='" +
                              (dir / "profile") + "' " + option + " 'file://" + page + "' >'" + out + "' 2>/dev/null";
  return std::system(command.c_str());
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DryRunPage, ChromiumRendersTheVerdictTheTablesAndThePicture) {
  ASSERT_EQ(std::system("command -v chromium >/dev/null"), 0)
      << "headless Chromium is needed: tools/install-deps.sh --tests installs it";
  TempDir home;
  RunResult r = RunKolvane({"machines", "add", "2", "--controller", "0", "--name", "Mill", "--home", home.path()},
                           home.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // A tolerance that the face's 0.0014 misses, and a part name that is markup.
  std::string plan = ReadFile(ExamplePlan("plane.json"));
  plan.replace(plan.find("\"tolerance\": 0.003"), 18, "\"tolerance\": 0.001");
  WriteFile(home / "tight.json", plan);
  std::string part = ReadFile(ExamplePlan("plane.part.json"));
  const size_t name = part.find("\"name\": \"") + 9;
  part.insert(name, "<script>alert(1)</script> & ");
  WriteFile(home / "part.json", part);
  r = RunKolvane({"simulate", home / "tight.json", "--part", home / "part.json", "--machine", "2", "--html",
                  home / "page.html", "--home", home.path()},
                 home.path());
  ASSERT_EQ(r.status, 9) << r.err;

  const std::string page = ReadFile(home / "page.html");
  EXPECT_EQ(page.find("<script"), std::string::npos) << "the page holds no script, the part's name is escaped";
  EXPECT_EQ(page.find("http"), page.find("http://www.w3.org/2000/svg")) << "nothing is fetched from elsewhere";

  ASSERT_EQ(RunChromium(home, "--dump-dom", home / "page.html", home / "dom.html"), 0);
  const std::string dom = ReadFile(home / "dom.html");
  EXPECT_NE(dom.find("id=\"verdict\">Ran to its end; out of tolerance</p>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; "), std::string::npos)
      << "the name renders as text";
  EXPECT_NE(dom.find("<span class=\"out\">out of tolerance</span>"), std::string::npos);
  // Each of the three points is a row; the one beyond the band is coloured out,
  // the one within half of it in.
  EXPECT_EQ(CountOf(dom, "<td class=\"out\">-0.0014</td>"), 1u) << dom;
  EXPECT_EQ(CountOf(dom, "<td class=\"near\">-0.0008</td>"), 1u) << dom;
  EXPECT_EQ(CountOf(dom, "<svg"), 1u) << "the picture stands in the page";
  EXPECT_NE(dom.find("Top view"), std::string::npos);
  EXPECT_NE(dom.find("Side view"), std::string::npos);

  // The screenshot of the page against that of an empty page of the same size: a
  // page with its tables and picture compresses far worse than white.
  WriteFile(home / "blank.html", "<!DOCTYPE html><html><body></body></html>");
  ASSERT_EQ(RunChromium(home, "--screenshot='" + (home / "page.png") + "'", home / "page.html", home / "out.txt"), 0);
  ASSERT_EQ(RunChromium(home, "--screenshot='" + (home / "blank.png") + "'", home / "blank.html", home / "out.txt"), 0);
  const std::string shot = ReadFile(home / "page.png"), blank = ReadFile(home / "blank.png");
  ASSERT_GT(shot.size(), 8u);
  EXPECT_EQ(shot.substr(1, 3), "PNG");
  EXPECT_GT(shot.size(), 5 * blank.size()) << "page " << shot.size() << " bytes, blank " << blank.size();
}

#endif

}  // namespace
}  // namespace kolvane::tools::testing
