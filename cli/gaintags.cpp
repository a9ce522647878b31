#include "gaintags.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

#include "mp3cut.h"

using TagLib::ID3v2::UserTextIdentificationFrame;

namespace {

constexpr const char* StepsKey = "TRIMBROOK_GAIN_STEPS";
constexpr const char* ClampedKey = "TRIMBROOK_GAIN_CLAMPED";
constexpr const char* TrackGainKey = "REPLAYGAIN_TRACK_GAIN";
constexpr const char* TrackPeakKey = "REPLAYGAIN_TRACK_PEAK";
constexpr const char* AlbumGainKey = "REPLAYGAIN_ALBUM_GAIN";
constexpr const char* AlbumPeakKey = "REPLAYGAIN_ALBUM_PEAK";

// The file opened read-only, its tags read.
struct TTaggedFile {
  explicit TTaggedFile(const std::string& Name)
      : Stream(Name.c_str(), true), File(&Stream, TagLib::ID3v2::FrameFactory::instance(), false)
  {
    if (!Stream.isOpen())
      throw std::runtime_error("Cannot read the tags of \"" + Name + "\"");
  }
  TagLib::FileStream Stream;
  TagLib::MPEG::File File;
};

// Players write the ReplayGain keys in either case.
UserTextIdentificationFrame* Find(TagLib::ID3v2::Tag& Tag, const char* Key)
{
  for (auto* Frame : Tag.frameList("TXXX")) {
    auto* Text = dynamic_cast<UserTextIdentificationFrame*>(Frame);
    if (Text && Text->description().upper() == TagLib::String(Key))
      return Text;
  }
  return nullptr;
}

std::optional<double> NumberOf(TagLib::ID3v2::Tag& Tag, const char* Key)
{
  const auto* Frame = Find(Tag, Key);
  if (!Frame || Frame->fieldList().size() < 2)
    return std::nullopt;
  const std::string Text = Frame->fieldList()[1].to8Bit(true);
  char* End = nullptr;
  const double Value = std::strtod(Text.c_str(), &End);
  if (End == Text.c_str() || !std::isfinite(Value))
    return std::nullopt;
  return Value;
}

void Remove(TagLib::ID3v2::Tag& Tag, const char* Key)
{
  while (auto* Frame = Find(Tag, Key))
    Tag.removeFrame(Frame);
}

void Set(TagLib::ID3v2::Tag& Tag, const char* Key, const std::string& Value)
{
  Remove(Tag, Key);
  Tag.addFrame(new UserTextIdentificationFrame(Key, TagLib::StringList(TagLib::String(Value)), TagLib::String::Latin1));
}

std::string Formatted(const char* Format, double Value)
{
  char Text[48];
  std::snprintf(Text, sizeof Text, Format, Value);
  return Text;
}

void SetGain(TagLib::ID3v2::Tag& Tag, const char* Key, double Db)
{
  Set(Tag, Key, Formatted("%+.2f dB", Db));
}

void SetPeak(TagLib::ID3v2::Tag& Tag, const char* Key, double Peak)
{
  Set(Tag, Key, Formatted("%.6f", Peak));
}

double Rounded(double Value, double Unit)
{
  return std::round(Value / Unit) * Unit;
}

// The audio now stands NewSteps from what it was, where the tag's values
// describe it at OldSteps: a player must add that much less, and meets a peak
// that much higher. The values are worked out from those the audio had
// before any gain, so the rounding of the text never adds up over runs, and
// an undo gives back the values as they were.
void MoveReplayGain(TagLib::ID3v2::Tag& Tag, int64_t OldSteps, int64_t NewSteps)
{
  constexpr double GainUnit = 0.01, PeakUnit = 1e-6;  // as the text has them
  const auto Db = [](int64_t Steps) { return static_cast<double>(Steps) * trimbrook::DecibelsPerStep; };
  const auto Factor = [&](int64_t Steps) { return std::pow(10.0, Db(Steps) / 20); };
  for (const auto& [GainKey, PeakKey] :
       {std::pair{TrackGainKey, TrackPeakKey}, std::pair{AlbumGainKey, AlbumPeakKey}}) {
    if (const auto Gain = NumberOf(Tag, GainKey))
      SetGain(Tag, GainKey, Rounded(*Gain + Db(OldSteps), GainUnit) - Db(NewSteps));
    if (const auto Peak = NumberOf(Tag, PeakKey))
      SetPeak(Tag, PeakKey, Rounded(*Peak / Factor(OldSteps), PeakUnit) * Factor(NewSteps));
  }
}

void Record(TagLib::ID3v2::Tag& Tag, const TTagChange& Change)
{
  const auto OldSteps = static_cast<int64_t>(NumberOf(Tag, StepsKey).value_or(0));
  const int64_t Steps = Change.Undo ? 0 : OldSteps + Change.Steps;
  const int64_t Clamped = static_cast<int64_t>(NumberOf(Tag, ClampedKey).value_or(0)) + Change.Clamped;
  MoveReplayGain(Tag, OldSteps, Steps);
  Remove(Tag, StepsKey);
  Remove(Tag, ClampedKey);
  if (Steps == 0)
    return;
  Set(Tag, StepsKey, Formatted("%+.0f", static_cast<double>(Steps)));
  if (Clamped > 0)
    Set(Tag, ClampedKey, std::to_string(Clamped));
}

std::vector<uint8_t> Bytes(const TagLib::ByteVector& Data)
{
  return {Data.begin(), Data.end()};
}

}  // namespace

TGainRecord ReadGainRecord(const std::string& File)
{
  TTaggedFile Tagged(File);
  TGainRecord Record;
  if (!Tagged.File.hasID3v2Tag())
    return Record;
  auto& Tag = *Tagged.File.ID3v2Tag();
  Record.Steps = static_cast<int32_t>(NumberOf(Tag, StepsKey).value_or(0));
  Record.Clamped = static_cast<int64_t>(NumberOf(Tag, ClampedKey).value_or(0));
  return Record;
}

std::vector<uint8_t> RenderGainTag(const std::string& File, const TTagChange& Change)
{
  TTaggedFile Tagged(File);
  const bool HadTag = Tagged.File.hasID3v2Tag();
  auto& Tag = *Tagged.File.ID3v2Tag(true);
  // A new tag carries what the ID3v1 tag says: players that find an ID3v2
  // tag read no further.
  if (!HadTag && Tagged.File.hasID3v1Tag())
    TagLib::Tag::duplicate(Tagged.File.ID3v1Tag(), &Tag, false);
  if (Change.Steps != 0 || Change.Undo)
    Record(Tag, Change);
  if (Change.Track) {
    SetGain(Tag, TrackGainKey, Change.Track->GainDb);
    SetPeak(Tag, TrackPeakKey, Change.Track->Peak);
  }
  if (Change.Album) {
    SetGain(Tag, AlbumGainKey, Change.Album->GainDb);
    SetPeak(Tag, AlbumPeakKey, Change.Album->Peak);
  }
  if (!HadTag && Tag.frameList().isEmpty())
    return {};
  const bool Version3 = HadTag && Tag.header()->majorVersion() == 3;
  return Bytes(Tag.render(Version3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
}
