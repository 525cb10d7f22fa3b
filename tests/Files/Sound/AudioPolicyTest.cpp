// The result policy, the guard against audio off or not initialised, and the
// status event.
#include "Files/Sound/AudioSubtypes.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Sound/SoundFixture.h"

namespace sound_test {
namespace {

using runner_test::ConsoleCapture;

// Needs nothing beyond the sound fixture. The tests drive the three places where a result can turn
// into a console line, a script error or a default answer: CheckQJAL, the guard around the
// wrappers, and the status report.
class AudioPolicyTest : public SoundTest {};

TEST_F(AudioPolicyTest, EachResultCodeIsSilentPrintedOrRaisedAsTheThrowFlagSays) {
  constexpr const char* kUnknown = "Unknown qjal error - please report this as a bug!\n";
  // What a code does: nothing, "Error: " + text printed, or raised when
  // throwing is on (printed when off); `text` is the library's or kUnknown.
  enum Outcome { kSilent, kPrinted, kRaisable };
  // Codes 9 and -1 stand for results without a library text of their own; they follow the same
  // path as the raisable ones but carry kUnknown.
  const struct {
    qjal_result_t code;
    Outcome outcome;
    bool unknown;
  } cases[] = {{0, kSilent, false},   {8, kSilent, false},  {1, kPrinted, false},  {2, kPrinted, false},
               {3, kPrinted, false},  {6, kPrinted, false}, {4, kRaisable, false}, {5, kRaisable, false},
               {7, kRaisable, false}, {9, kRaisable, true}, {-1, kRaisable, true}};
  for (const auto& c : cases) {
    for (const bool throwing : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "code " << c.code << (throwing ? " throwing" : " printing"));
      Audio_ThrowOnError(throwing);
      // '%' in the library's text is data, never a format.
      qjal::error::set(QJAL_ERR_FAILED, "lib %%d text %d\n", c.code);
      // The library formats its text once, turning %%d into a literal %d, so code 4 gives "lib %d
      // text 4". Formatting it a second time on the way out would consume that %d.
      const std::string text = c.unknown ? kUnknown : "lib %d text " + std::to_string(c.code) + "\n";
      ConsoleCapture console;
      std::string raised;
      // -100 is none of the codes in the table, so finding c.code here later proves that CheckQJAL
      // returned.
      qjal_result_t answered = -100;
      raised = Raised([&] { answered = CheckQJAL(c.code); });
      if (c.outcome == kSilent) {
        EXPECT_EQ(console.Text(), "");
        EXPECT_EQ(raised, "");
      } else if (c.outcome == kRaisable && throwing) {
        // A raised error carries the bare text and prints nothing; the "Error: " prefix belongs to
        // the printed form.
        EXPECT_EQ(raised, text);
        EXPECT_EQ(console.Text(), "");
      } else {
        EXPECT_EQ(console.Text(), "Error: " + text);
        EXPECT_EQ(raised, "");
      }
      // Printing does not swallow the result: whenever nothing was raised, the caller still gets
      // the code back.
      if (raised.empty()) {
        EXPECT_EQ(answered, c.code);
      }
    }
  }
}

TEST_F(AudioPolicyTest, GuardedCallsBeforeInitAndAfterQuitWarnWithTheirNameAndAnswerTheirDefault) {
  // Shared by both phases, because a library that was never started and one that has quit must
  // behave alike. The one comparison of the whole console text also fixes the order of the
  // warnings and allows one per call.
  const auto check = [](const char* when) {
    SCOPED_TRACE(when);
    ConsoleCapture console;
    EXPECT_FALSE(Audio_SoundExists(0));
    EXPECT_EQ(Audio_EmitterGetPitch(0), 1.0f);
    EXPECT_EQ(Audio_SoundPlay(Audio_PlaybackPropsCreate()), -1);
    EXPECT_STREQ(Audio_SoundGetName(0), "<undefined>");
    Audio_Tick();
    EXPECT_EQ(console.Text(),
              "Warning: Prevented call into an uninitialised qjal from Audio_SoundExists\n"
              "Warning: Prevented call into an uninitialised qjal from Audio_EmitterGetPitch\n"
              "Warning: Prevented call into an uninitialised qjal from Audio_SoundPlay\n"
              "Warning: Prevented call into an uninitialised qjal from Audio_SoundGetName\n"
              "Warning: Prevented call into an uninitialised qjal from Audio_Tick\n");
    // Unguarded: no warning.
    EXPECT_EQ(Audio_EngineGetVersion(), 1);
  };
  check("before Audio_Init");
  Audio_Init();
  EXPECT_EQ(Audio_InitState(), AUDIO_STATE_INITIALISED);
  Audio_Quit();
  EXPECT_EQ(Audio_InitState(), AUDIO_STATE_QUIT);
  check("after Audio_Quit");
}

TEST_F(AudioPolicyTest, WithAudioOffNothingPrintsNothingRegistersAndTheStatusSaysUnavailable) {
  g_fNoAudio = true;
  ConsoleCapture console;
  ASSERT_TRUE(LoadTones({480, 480}, {"audiogroup_default", "music"}))
      << "the chunks are skipped, not refused";
  Audio_Init();
  // Audio_Init returns without changing the state, so the calls below still run against an
  // uninitialised front end.
  EXPECT_EQ(Audio_InitState(), AUDIO_STATE_UNINITIALISED);
  EXPECT_FALSE(Audio_SoundExists(0));
  // With audio on, 1.0 linear would be 0 dB and 0 dB would be 1.0. Both conversions answer silence
  // here instead of computing.
  EXPECT_EQ(Audio_LinToDb(1.0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Audio_DbToLin(0.0), 0.0);
  EXPECT_FALSE(Audio_GroupLoad(1));
  Audio_Tick();
  Audio_Quit();
  Audio_EngineReportStatus();
  // Unlike the uninitialised case with audio on, the guard prints no warning at all.
  EXPECT_EQ(console.Text(), "");
  // Starting at -1 shows that the zeros were written by the library. These calls go to it
  // directly, past the guarded wrappers.
  int32_t assets = -1, groups = -1;
  EXPECT_EQ(QJAL_AudioGetCount(&assets), QJAL_OK);
  EXPECT_EQ(QJAL_GroupGetCount(&groups), QJAL_OK);
  EXPECT_EQ(assets, 0);
  EXPECT_EQ(groups, 0);
  const std::vector<Event>& events = Deliver();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, AUDIO_EVENT_SYSTEM_STATUS);
  EXPECT_EQ(events[0].Text("event_type"), "audio_system_status");
  EXPECT_EQ(events[0].Text("status"), "unavailable");
}

TEST_F(AudioPolicyTest, TheStatusSaysAvailableOnARealDeviceAndUnavailableOnTheNullOne) {
  for (const bool null : {false, true}) {
    SCOPED_TRACE(null ? "null device" : "offline device");
    if (null) UseNullDevice();
    // Takes the front end back to its state before start-up, so that Audio_Init does its work
    // again on the second pass, now with the other device opener in place.
    Audio_Reset();
    Audio_Init();
    Audio_EngineReportStatus();
    const std::vector<Event>& events = Deliver();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("status"), null ? "unavailable" : "available");
    // Closes the library inside the loop, so the next pass does not keep the device of this one.
    QJAL_Quit();
  }
}

}  // namespace
}  // namespace sound_test
