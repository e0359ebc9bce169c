// The seven FOCAS classes side by side: each differs from CFocas only where its
// series needs another call or record.
#include "focas_fixture.h"

namespace kolvane::focas::testing {
namespace {

using platform::Bstr;
using platform::ComPtr;

// One row per class, holding the properties in which the classes differ; the tests loop over the
// rows and derive the expected calls and values from these flags. A new class therefore needs a
// row, and a new difference a field with a value in each row.
struct Series {
  const char* name;
  CreateFn create;
  // Connects with cnc_allclibhndl, which takes no address; the others pass the host and port from
  // the text.
  bool direct;
  // The form of the status record the class expects from the library.
  StatusLayout layout;
  // Mantissas are sent without trailing zeros.
  bool shortest;
  // Downloads through the calls without a number, which take each line whole.
  bool plain_download;
  // Positions come from cnc_machine instead of the macro variables from 5021 on.
  bool machine_position;
  // Can be created inside an outer COM object.
  bool aggregable;
};

constexpr StatusLayout k15 = StatusLayout::kSeries15;
constexpr StatusLayout k16 = StatusLayout::kSeries16;
// The values are positional, in the order of the fields above, and four adjacent ones are plain
// flags that the compiler cannot tell apart.
const Series kSeries[] = {
    {"Focas", &CreateFocas, false, k16, false, false, false, false},
    {"Focas15", &CreateFocas15, true, k15, true, true, false, true},
    {"Focas16", &CreateFocas16, true, k16, true, true, false, true},
    {"Focas15i", &CreateFocas15i, true, k15, true, false, true, false},
    {"Focas15ie", &CreateFocas15ie, false, k15, true, false, false, false},
    {"Focas30i", &CreateFocas30i, true, k16, true, false, false, false},
    {"Focas30ie", &CreateFocas30ie, false, k16, true, false, false, false},
};

class FocasSeries : public FocasFixture {};

TEST_F(FocasSeries, ConnectionKind) {
  for (const Series& s : kSeries) {
    sim().Reset();
    auto focas = Create(s.create);
    Bstr text(u"10.0.0.5 8193");
    EXPECT_EQ(focas->Connect(text.get()), S_OK) << s.name;
    const std::string first = s.direct ? "cnc_allclibhndl() = 0" : "cnc_allclibhndl3(\"10.0.0.5\", 8193, 3) = 0";
    // The connection is followed by the same two queries in every class.
    EXPECT_EQ(TakeTrace(), (Trace{first, "cnc_sysinfo(1) = 0", "cnc_getfigure(1, 0) = 0"})) << s.name;
    if (!s.direct) continue;
    // A direct link fails at once: one call, no pause.
    sim().Inject("cnc_allclibhndl", kFocasSocketError);
    // Connecting again frees the old handle first, so after this failure the earlier connection is
    // gone too.
    EXPECT_EQ(focas->Connect(text.get()), E_FAIL) << s.name;
    EXPECT_EQ(TakeTrace(), (Trace{"cnc_freelibhndl(1) = 0", "cnc_allclibhndl() = -16"})) << s.name;
  }
}

TEST_F(FocasSeries, StatusLayout) {
  for (const Series& s : kSeries) {
    sim().Reset();
    // The simulator has to answer in the layout that the class reads, otherwise the fields would
    // be taken from the wrong places.
    sim().SetStatusLayout(s.layout);
    sim().SetStatus({.aut = 1, .run = 3, .motion = 1, .emergency = 1});
    auto focas = Connected(s.create);
    INT word = 0;
    EXPECT_EQ(Probing(focas)->GetStatus(nullptr, &word), S_OK) << s.name;
    // 0x0400 for the emergency stop, 0x11 for the running, moving program, and 0x04 because a null
    // probe text counts as not seated.
    EXPECT_EQ(word, 0x0415) << s.name;
    EXPECT_EQ(focas->GetStatInfo(nullptr), S_OK) << s.name;
  }
}

// The value is the mantissa divided by ten to the power of the second number. 12.5 is 125 with 1
// in the shortest form and 12500000 with 6 in the eight-digit form. The decimals stop at 8, so
// 0.005 becomes 500000 with 8, and zero is 0 with 7 under both rules.
TEST_F(FocasSeries, MantissaRule) {
  for (const Series& s : kSeries) {
    sim().Reset();
    auto focas = Connected(s.create);
    const std::pair<double, std::pair<LONG, SHORT>> cases[] = {
        {12.5, s.shortest ? std::pair<LONG, SHORT>{125, 1} : std::pair<LONG, SHORT>{12500000, 6}},
        {0.005, s.shortest ? std::pair<LONG, SHORT>{5, 3} : std::pair<LONG, SHORT>{500000, 8}},
        {100000000.0, s.shortest ? std::pair<LONG, SHORT>{1, -8} : std::pair<LONG, SHORT>{10000000, -1}},
        {-2.5, s.shortest ? std::pair<LONG, SHORT>{-25, 1} : std::pair<LONG, SHORT>{-25000000, 7}},
        {0.0, {0, 7}},
    };
    for (const auto& [value, pair] : cases) {
      LONG mcr = 0;
      SHORT dec = 0;
      EXPECT_EQ(focas->DoubleToFanuc(value, &mcr, &dec), S_OK);
      EXPECT_EQ(std::make_pair(mcr, dec), pair) << s.name << " " << value;
    }
    // Writes go through the class's own conversion.
    TakeTrace();
    EXPECT_EQ(focas->WriteMacroVariableDbl(500, 12.5), S_OK);
    EXPECT_EQ(TakeTrace().back(), s.shortest ? "cnc_wrmacro(1, 500, 12, 125, 1) = 0"
                                             : "cnc_wrmacro(1, 500, 12, 12500000, 6) = 0")
        << s.name;
  }
}

TEST_F(FocasSeries, DownloadCalls) {
  for (const Series& s : kSeries) {
    auto focas = Connected(s.create);
    SHORT status = -1;
    EXPECT_EQ(focas->StartDownload(&status), S_OK) << s.name;
    Bstr line(u"G0X0\n");
    INT count = 0;
    EXPECT_EQ(focas->WriteDownloadLine(line.get(), &count), S_OK) << s.name;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(focas->EndDownload(&status), S_OK) << s.name;
    const Trace expected = s.plain_download
                               ? Trace{"cnc_dwnstart(1) = 0", "cnc_download(1, \"\\n\", 1) = 0",
                                       "cnc_download(1, \"G0X0\\n\", 5) = 0", "cnc_download(1, \"%\", 1) = 0",
                                       "cnc_dwnend(1) = 0"}
                               : Trace{"cnc_dwnstart3(1, 0) = 0", "cnc_download3(1, 1, \"\\n\") took 1 = 0",
                                       "cnc_download3(1, 5, \"G0X0\\n\") took 5 = 0",
                                       "cnc_download3(1, 1, \"%\") took 1 = 0", "cnc_dwnend3(1) = 0"};
    EXPECT_EQ(TakeTrace(), expected) << s.name;
    // The handle is given back before the simulator is reset for the next class, not afterwards
    // when the object is destroyed.
    focas->Disconnect();
    sim().Reset();
  }
}

TEST_F(FocasSeries, PositionSource) {
  for (const Series& s : kSeries) {
    sim().Reset();
    // Counter value and variable 5021 differ, so the result shows which source was read. The
    // counter is scaled by the axis's decimals: 12345 with 3 gives 12.345.
    sim().SetMachinePosition(1, 12345);
    // Has to precede Connected, because the decimals are fetched while connecting; GetPosition
    // itself makes no such call.
    sim().SetInputFigure(1, 3);
    sim().SetVariable(5021, 4.5);
    auto focas = Connected(s.create);
    auto probing = Probing(focas);
    SHORT map[3] = {1, 0, 0};
    ASSERT_EQ(probing->SetAxesMap(3, map), S_OK);
    double v[9];
    std::fill(std::begin(v), std::end(v), 7.5);
    EXPECT_EQ(probing->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
    if (s.machine_position) {
      EXPECT_DOUBLE_EQ(v[0], 12.345);
      EXPECT_EQ(std::vector<double>(v + 1, v + 9), std::vector<double>(8, 7.5));  // unmapped: untouched
      // A single call fetches all axes, and no macro variable is read.
      EXPECT_EQ(TakeTrace(), Trace{"cnc_machine(1, -1, 44) = 0"});
    } else {
      EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{4.5, 0, 0, 0, 0, 0, 0, 0, 0})) << s.name;
    }
  }
}

// An axis that is mapped but cannot be read gives 0.0, while an unmapped one leaves the caller's
// value alone.
TEST_F(FocasSeries, MachinePositionKeepsWithinTheRecord) {
  sim().SetAxes(4);
  for (int axis = 1; axis <= 10; ++axis) sim().SetMachinePosition(axis, axis * 1000);
  sim().SetInputFigure(2, 1);
  auto focas = Connected(&CreateFocas15i);
  auto probing = Probing(focas);
  // X axis 2, Y axis 5 (beyond the four of the system), Z axis 11 (beyond the record),
  // A axis 4, B axis -3.
  SHORT map[9] = {2, 5, 11, 0, 0, 0, 4, -3, 0};
  ASSERT_EQ(probing->SetAxesMap(9, map), S_OK);
  double v[9];
  std::fill(std::begin(v), std::end(v), 7.5);
  EXPECT_EQ(probing->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  // X is 2000 with one decimal, hence 200, and A is 4000 without decimals. Y, Z and B are mapped
  // out of reach and give 0; C, U, V and W are unmapped and keep 7.5.
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{200, 0, 0, 4000, 0, 7.5, 7.5, 7.5, 7.5}));

  // A system of more axes than the record holds: entries past ten read 0.0.
  sim().SetAxes(12);
  // The number of axes is learned while connecting, so the change takes effect only after a new
  // connection. A direct link needs no address, which is why null will do.
  ASSERT_EQ(focas->Connect(nullptr), S_OK);
  SHORT wide[9] = {10, 11, 12, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(probing->SetAxesMap(9, wide), S_OK);
  EXPECT_EQ(probing->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), S_OK);
  // Axis 10 is the last the record holds; 11 and 12 exist on this system but are not in it.
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{10000, 0, 0}));

  std::fill(std::begin(v), std::end(v), 7.5);
  sim().Inject("cnc_machine", kFocasSocketError);
  EXPECT_EQ(probing->GetPosition(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]), E_FAIL);
  // Unlike the classes that read macro variables, this one does not clear the outputs before a
  // failing call.
  EXPECT_EQ(std::vector<double>(v, v + 9), std::vector<double>(9, 7.5));
}

TEST_F(FocasSeries, InterfacesIdentityAndAggregation) {
  struct Outer : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } outer;
  for (const Series& s : kSeries) {
    auto focas = Create(s.create);
    auto probing = Probing(focas);
    ASSERT_TRUE(probing) << s.name;
    ComPtr<IUnknown> a = focas.As<IUnknown>(), b = probing.As<IUnknown>();
    // COM identity: whichever interface is asked, IUnknown must be the same pointer.
    EXPECT_EQ(a.get(), b.get()) << s.name;

    ComPtr<IUnknown> inner;
    // An aggregated object may only be requested as IUnknown; that pointer is the inner object's
    // own and does not forward to the outer one.
    const HRESULT hr = s.create(&outer, IID_IUnknown, inner.out_void());
    EXPECT_EQ(hr, s.aggregable ? S_OK : CLASS_E_NOAGGREGATION) << s.name;
    if (s.aggregable) {
      // This succeeds only if the inner object answers itself, as the outer one refuses every
      // interface.
      ComPtr<IFocas> inner_focas = inner.As<IFocas>();
      EXPECT_TRUE(inner_focas) << s.name;
      inner_focas.detach();  // the reference belongs to the (fake) outer object
    }
  }
}

}  // namespace
}  // namespace kolvane::focas::testing
