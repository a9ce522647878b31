#include "uMyStrings.h"

#include <cstdio>

std::string SecondsToTimeStr(int32_t Seconds)
{
  const int32_t Hours = Seconds / 3600;
  const int32_t Rest = Seconds % 3600;
  char Text[40];
  std::snprintf(Text, sizeof Text, "%.2d:%.2d:%.2d", static_cast<int>(Hours), static_cast<int>(Rest / 60),
                static_cast<int>(Rest % 60));
  return Text;
}

namespace {

// The usual text-to-integer rule: leading blanks, an optional sign, then at
// least one decimal digit and nothing else. A field is at most two characters,
// so the value cannot overflow.
int32_t FieldToInt(const std::string& Field)
{
  size_t i = 0;
  while (i < Field.size() && Field[i] == ' ')
    ++i;
  bool Negative = false;
  if (i < Field.size() && (Field[i] == '+' || Field[i] == '-'))
    Negative = Field[i++] == '-';
  const size_t FirstDigit = i;
  int32_t Value = 0;
  for (; i < Field.size() && Field[i] >= '0' && Field[i] <= '9'; ++i)
    Value = Value * 10 + (Field[i] - '0');
  if (i == FirstDigit || i != Field.size())
    throw EConvertError("'" + Field + "' is not a valid integer value");
  return Negative ? -Value : Value;
}

// Characters [Start, Start + 2) of Text, shorter or empty where Text ends.
std::string FieldAt(const std::string& Text, size_t Start)
{
  return Start < Text.size() ? Text.substr(Start, 2) : std::string();
}

}  // namespace

int32_t TimeStrToSeconds(const std::string& Text)
{
  const int32_t Hours = FieldToInt(FieldAt(Text, 0));
  const int32_t Minutes = FieldToInt(FieldAt(Text, 3));
  const int32_t Secs = FieldToInt(FieldAt(Text, 6));
  return Hours * 3600 + Minutes * 60 + Secs;
}
