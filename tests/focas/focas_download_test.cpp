// Downloads in both call forms: numbered (CFocas) and plain (CFocas15).
#include "focas_fixture.h"

namespace kolvane::focas::testing {
namespace {

using platform::Bstr;

// Runs whole downloads against the simulated controller and checks three things each time: the
// HRESULT, the out-parameters and the exact trace of library calls and pauses. A download is
// opened by StartDownload, fed by WriteDownloadLine and closed by EndDownload; the opening sends a
// line feed and the closing a "%" around the caller's lines. Inject arms a failure for the calls
// that come next, so it has to stand directly before the step it is meant for.
class FocasDownload : public FocasFixture {};

// The simulator takes at most four characters a call here. The seven of "O1234\r\n" are therefore
// offered whole, "O123" is taken, and the remaining "4\r\n" is offered again. The count is the sum
// over the calls, 4 + 3 = 7.
TEST_F(FocasDownload, NumberedDownloadSendsWhatTheLibraryTakes) {
  auto focas = Connected();
  sim().SetDownloadChunk(4);
  SHORT status = -1;
  EXPECT_EQ(focas->StartDownload(&status), S_OK);
  EXPECT_EQ(status, 0);
  Bstr line(u"O1234\r\n");
  INT count = -1;
  EXPECT_EQ(focas->WriteDownloadLine(line.get(), &count), S_OK);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(focas->EndDownload(&status), S_OK);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_dwnstart3(1, 0) = 0", "cnc_download3(1, 1, \"\\n\") took 1 = 0",
                                "cnc_download3(1, 7, \"O1234\\r\\n\") took 4 = 0",
                                "cnc_download3(1, 3, \"4\\r\\n\") took 3 = 0", "cnc_download3(1, 1, \"%\") took 1 = 0",
                                "cnc_dwnend3(1) = 0"}));
  // The pieces must join without a gap or a repeated character, whatever the chunk size was.
  EXPECT_EQ(sim().Programs(), std::vector<std::string>{"\nO1234\r\n%"});
}

// A full buffer is not an error: the same text is offered again until it is taken. StartDownload
// and WriteDownloadLine pause 100 between attempts, while EndDownload repeats its "%" without a
// pause.
TEST_F(FocasDownload, BufferFullIsWaitedOut) {
  auto focas = Connected();
  sim().Inject("cnc_download3", kFocasBufferFull, 2);
  SHORT status = -1;
  EXPECT_EQ(focas->StartDownload(&status), S_OK);
  // The two results armed above were used up by StartDownload, so each phase arms its own.
  sim().Inject("cnc_download3", kFocasBufferFull, 1);
  Bstr line(u"G0X1\n");
  INT count = 0;
  EXPECT_EQ(focas->WriteDownloadLine(line.get(), &count), S_OK);
  sim().Inject("cnc_download3", kFocasBufferFull, 2);
  EXPECT_EQ(focas->EndDownload(&status), S_OK);
  const std::string start_full = "cnc_download3(1, 1, \"\\n\") = 10";
  const std::string line_full = "cnc_download3(1, 5, \"G0X1\\n\") = 10";
  const std::string end_full = "cnc_download3(1, 1, \"%\") = 10";
  EXPECT_EQ(TakeTrace(),
            (Trace{"cnc_dwnstart3(1, 0) = 0", start_full, "sleep 100", start_full, "sleep 100",
                   "cnc_download3(1, 1, \"\\n\") took 1 = 0", line_full, "sleep 100",
                   "cnc_download3(1, 5, \"G0X1\\n\") took 5 = 0", end_full, end_full,  // the end repeats at once
                   "cnc_download3(1, 1, \"%\") took 1 = 0", "cnc_dwnend3(1) = 0"}));
}

// A failure other than a full buffer makes WriteDownloadLine close the download itself, with "%"
// and the end call, and report a count of 0. The caller gets E_FAIL with nothing left open on the
// controller.
TEST_F(FocasDownload, FailedLineEndsTheDownload) {
  struct Case {
    int16_t result;
    bool detail;
  };
  for (Case c : {Case{kFocasDataError, true}, Case{kFocasNotAccepted, false}, Case{-16, false}}) {
    // Each case starts from a fresh simulator and connection, so the handle in the expected trace
    // is 1 every time.
    sim().Reset();
    auto focas = Connected();
    SHORT status = 0;
    ASSERT_EQ(focas->StartDownload(&status), S_OK);
    sim().ClearTrace();
    // Without a count only one call fails, which lets the closing "%" go through.
    sim().Inject("cnc_download3", c.result);
    Bstr line(u"G01X1\r\n");
    INT count = -1;
    EXPECT_EQ(focas->WriteDownloadLine(line.get(), &count), E_FAIL);
    EXPECT_EQ(count, 0);
    Trace expected{"cnc_download3(1, 7, \"G01X1\\r\\n\") = " + std::to_string(c.result)};
    // The detail is fetched for a data error only, and before the closing calls.
    if (c.detail) expected.push_back("cnc_getdtailerr(1) = 0");
    expected.insert(expected.end(), {"cnc_download3(1, 1, \"%\") took 1 = 0", "cnc_dwnend3(1) = 0"});
    EXPECT_EQ(TakeTrace(), expected) << c.result;
  }
}

// The status carries the library's own result code beside the general E_FAIL, and it keeps the
// first failure even when a later call succeeds.
TEST_F(FocasDownload, StatusReportsTheFirstFailure) {
  auto focas = Connected();
  SHORT status = 0;
  sim().Inject("cnc_dwnstart3", kFocasNotAccepted);
  EXPECT_EQ(focas->StartDownload(&status), E_FAIL);
  EXPECT_EQ(status, kFocasNotAccepted);
  // A refused start call ends the matter: the line feed is not sent.
  EXPECT_EQ(TakeTrace(), Trace{"cnc_dwnstart3(1, 0) = 8"});

  // Here the start call succeeds and the line feed fails, so the status is the code of the second
  // call.
  sim().Inject("cnc_download3", 7);
  EXPECT_EQ(focas->StartDownload(&status), E_FAIL);
  EXPECT_EQ(status, 7);
  TakeTrace();

  // The end call runs even after a failed "%"; a data error fetches the detail.
  sim().Inject("cnc_download3", kFocasDataError);
  EXPECT_EQ(focas->EndDownload(&status), E_FAIL);
  EXPECT_EQ(status, kFocasDataError);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_download3(1, 1, \"%\") = 5", "cnc_dwnend3(1) = 0", "cnc_getdtailerr(1) = 0"}));
  ASSERT_EQ(focas->StartDownload(&status), S_OK);
  // Now the "%" is accepted and the end call fails, so the end call supplies the status.
  sim().Inject("cnc_dwnend3", kFocasDataError);
  EXPECT_EQ(focas->EndDownload(&status), E_FAIL);
  EXPECT_EQ(status, kFocasDataError);
  EXPECT_EQ(TakeTrace().back(), "cnc_getdtailerr(1) = 0");
  EXPECT_EQ(focas->StartDownload(nullptr), E_POINTER);
}

// An empty line is a success without a library call, even though no download was started. A null
// BSTR counts as an empty string, as is usual in COM.
TEST_F(FocasDownload, EmptyLineSendsNothing) {
  for (CreateFn create : {&CreateFocas, &CreateFocas15}) {
    auto focas = Connected(create);
    INT count = -1;
    Bstr empty(u"");
    EXPECT_EQ(focas->WriteDownloadLine(empty.get(), &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(focas->WriteDownloadLine(nullptr, &count), S_OK);
    EXPECT_TRUE(TakeTrace().empty());
  }
}

// The plain call reports no number of characters taken, so a line goes out whole or is repeated
// whole. On success the count is the full length, 7.
TEST_F(FocasDownload, PlainDownloadSendsEachLineWhole) {
  auto focas = Connected(&CreateFocas15);
  SHORT status = -1;
  sim().Inject("cnc_download", kFocasBufferFull);
  EXPECT_EQ(focas->StartDownload(&status), S_OK);
  EXPECT_EQ(status, 0);
  sim().Inject("cnc_download", kFocasBufferFull);
  Bstr line(u"O1234\r\n");
  INT count = 0;
  EXPECT_EQ(focas->WriteDownloadLine(line.get(), &count), S_OK);
  EXPECT_EQ(count, 7);
  sim().Inject("cnc_download", kFocasBufferFull);
  EXPECT_EQ(focas->EndDownload(&status), S_OK);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_dwnstart(1) = 0", "cnc_download(1, \"\\n\", 1) = 10", "sleep 100",
                                "cnc_download(1, \"\\n\", 1) = 0", "cnc_download(1, \"O1234\\r\\n\", 7) = 10",
                                "sleep 100", "cnc_download(1, \"O1234\\r\\n\", 7) = 0", "cnc_download(1, \"%\", 1) = 10",
                                "cnc_download(1, \"%\", 1) = 0", "cnc_dwnend(1) = 0"}));
  EXPECT_EQ(sim().Programs(), std::vector<std::string>{"\nO1234\r\n%"});
}

// The plain form closes a failed download in the same way as the numbered one, through its own
// calls.
TEST_F(FocasDownload, PlainFailuresEndTheDownload) {
  auto focas = Connected(&CreateFocas15);
  SHORT status = 0;
  sim().Inject("cnc_dwnstart", kFocasNotAccepted);
  EXPECT_EQ(focas->StartDownload(&status), E_FAIL);
  EXPECT_EQ(status, kFocasNotAccepted);
  // A failed start does not block the next one.
  ASSERT_EQ(focas->StartDownload(&status), S_OK);
  TakeTrace();
  sim().Inject("cnc_download", kFocasDataError);
  Bstr line(u"G01X1\r\n");
  INT count = -1;
  EXPECT_EQ(focas->WriteDownloadLine(line.get(), &count), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(TakeTrace(), (Trace{"cnc_download(1, \"G01X1\\r\\n\", 7) = 5", "cnc_getdtailerr(1) = 0",
                                "cnc_download(1, \"%\", 1) = 0", "cnc_dwnend(1) = 0"}));
  // A line longer than the call's 16-bit length is refused unsent.
  Bstr longest(std::u16string(40000, u'X'));
  // 40000 characters exceed 32767, the largest signed 16-bit length. The refusal happens before
  // the library is reached, so no closing "%" is sent either.
  EXPECT_EQ(focas->WriteDownloadLine(longest.get(), &count), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(TakeTrace().empty());
}

}  // namespace
}  // namespace kolvane::focas::testing
