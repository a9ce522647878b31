// The cutter's times: every form it takes, and nothing else.
#include <gtest/gtest.h>

#include "timeparse.h"

namespace {

// Compares doubles with EXPECT_EQ, so a parsed time has to be bit for bit the compiler's own
// value, not merely close. The first field may go past its usual range, as 90:00 giving 5400
// shows, and a fraction may have nine digits. ASSERT_TRUE stops the test before an empty result is
// dereferenced.
TEST(TimeParse, TakesEveryFormExactly)
{
  const std::pair<const char*, double> Cases[] = {
      {"00:00:04", 4},
      {"0:00:04", 4},
      {"1:02:03", 3723},
      {"12:00:00", 43200},
      {"01:02:03.250", 3723.25},
      {"00:01.5", 1.5},
      {"1:05", 65},
      {"90:00", 5400},
      {"0:12.345", 12.345},
      {"12.345", 12.345},
      {"7", 7},
      {"0", 0},
      {"100:00:00.000000001", 360000.000000001},
  };
  for (const auto& [Text, Seconds] : Cases) {
    SCOPED_TRACE(Text);
    const auto Time = TryParseCutTime(Text);
    ASSERT_TRUE(Time);
    EXPECT_FALSE(Time->ToEnd);
    EXPECT_EQ(Time->Seconds, Seconds);  // the same double as the literal
  }
  EXPECT_EQ(ParseCutTime("end"), TCutTime::End());
}

// Near misses of the accepted forms: a field after a colon needs two digits and stays below 60, a
// point needs digits on both sides, and a tenth decimal is one too many.
TEST(TimeParse, RefusesAnythingElse)
{
  for (const char* Text : {"",
                           "00:00:04junk",
                           "4s",
                           " 4",
                           "4 ",
                           "-4",
                           "+4",
                           "1:2",
                           "1:60",
                           "1:00:60",
                           "1:5:00",
                           "1:02:03:04",
                           "12.",
                           ".5",
                           "1.2.3",
                           "1:02.5:00",
                           "0x10",
                           "1e3",
                           "END",
                           "end ",
                           "::",
                           "1.0000000001",
                           "99999999999999"}) {
    SCOPED_TRACE(Text);
    EXPECT_FALSE(TryParseCutTime(Text));
  }
  // The throwing parser has to quote the whole input in its message, so the text is compared in
  // full.
  try {
    ParseCutTime("00:00:04junk");
    FAIL() << "no error";
  } catch (const ETimeError& Error) {
    EXPECT_STREQ(Error.what(), "'00:00:04junk' is not a time (H:MM:SS.mmm, M:SS.mmm, seconds like 12.5, or end)");
  }
}

TEST(TimeParse, FormatsSamplesAsHoursMinutesSecondsAndMilliseconds)
{
  EXPECT_EQ(FormatSamples(0, 44100), "0:00:00.000");
  // 544414 / 44100 is 12.344989, which rounds up to .345 where cutting off the digits would give
  // .344; the next case, 12.344490, rounds down.
  EXPECT_EQ(FormatSamples(544414, 44100), "0:00:12.345");  // 12.34499
  EXPECT_EQ(FormatSamples(544392, 44100), "0:00:12.344");  // 12.34449
  EXPECT_EQ(FormatSamples(int64_t{44100} * 3723 + 22050, 44100), "1:02:03.500");
  // The product is 17,280,000,000, beyond 32 bits, so the first factor is widened before it is
  // multiplied.
  EXPECT_EQ(FormatSamples(int64_t{48000} * 360000, 48000), "100:00:00.000");
}

}  // namespace
