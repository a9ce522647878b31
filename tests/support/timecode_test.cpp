// Time codes: whole seconds to "HH:MM:SS" and back.
#include <gtest/gtest.h>

#include <climits>

#include "uMyStrings.h"

namespace {

TEST(TimeCode, SecondsToText)
{
  // Each non-zero field carries its own sign, and padding counts digits, not the sign: -3605
  // splits into -1, 0 and -5, giving "-01:00:-05".
  const std::pair<int32_t, const char*> Cases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {60, "00:01:00"},
      {3599, "00:59:59"},
      {3600, "01:00:00"},
      {24 * 3600 - 1, "23:59:59"},
      {86400, "24:00:00"},
      {360000, "100:00:00"},
      {-5, "00:00:-05"},
      {-65, "00:-01:-05"},
      {-3605, "-01:00:-05"},
      {INT32_MAX, "596523:14:07"},
      {INT32_MIN, "-596523:-14:-08"},
  };
  for (const auto& [Seconds, Text] : Cases)
    EXPECT_EQ(SecondsToTimeStr(Seconds), Text) << Seconds;
}

TEST(TimeCode, TextToSeconds)
{
  // Fields sit at fixed positions, characters 0-1, 3-4 and 6-7, so the final 4 of "01:02:034" is
  // ignored. A leading blank or sign is accepted.
  const std::pair<const char*, int32_t> Cases[] = {
      {"01:02:03", 3723},
      {"00:00:00", 0},
      {"01-02-03", 3723},  // separators are not examined
      {" 1:02:03", 3723},
      {"01:02:034", 3723},
      {"00:75:99", 4599},  // no range check on the fields
      {"99:99:99", 99 * 3600 + 99 * 60 + 99},
      {"+1:-2: 3", 3600 - 120 + 3},
  };
  for (const auto& [Text, Seconds] : Cases)
    EXPECT_EQ(TimeStrToSeconds(Text), Seconds) << Text;
}

TEST(TimeCode, FieldThatIsNoIntegerIsNamedInTheError)
{
  // The first bad field is the one named. In "100:00:00" the hours read as "10", and the minutes
  // then start at the colon, giving ":0".
  const std::pair<const char*, const char*> Cases[] = {
      {"1 :02:03", "'1 ' is not a valid integer value"},
      {"1:02:03", "'1:' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
      {"01:02", "'' is not a valid integer value"},
      {"100:00:00", "':0' is not a valid integer value"},
      {"__:00:00", "'__' is not a valid integer value"},
      {"00:0x:00", "'0x' is not a valid integer value"},
      {"  :00:00", "'  ' is not a valid integer value"},
      {"-", "'-' is not a valid integer value"},
  };
  for (const auto& [Text, Message] : Cases) {
    try {
      TimeStrToSeconds(Text);
      // Without this, a text that converts would pass unnoticed.
      ADD_FAILURE() << "'" << Text << "' converted";
    } catch (const EConvertError& Error) {
      EXPECT_STREQ(Error.what(), Message) << Text;
    }
  }
}

TEST(TimeCode, RoundTripUpTo99Hours)
{
  // Hours stop at 99 because a third digit would shift the later fields. A step of 7 shares no
  // factor with 60, so every seconds value occurs.
  for (int32_t Seconds = 0; Seconds <= 99 * 3600 + 59 * 60 + 59; Seconds += 7)
    ASSERT_EQ(TimeStrToSeconds(SecondsToTimeStr(Seconds)), Seconds);
  // The loop ends at 359996, short of the upper limit 359999.
  EXPECT_EQ(TimeStrToSeconds(SecondsToTimeStr(99 * 3600 + 59 * 60 + 59)), 99 * 3600 + 59 * 60 + 59);
}

}  // namespace
