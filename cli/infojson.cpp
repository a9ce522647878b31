/*
 * Gathers one source's stream facts, tags and gain range into a single object, where null, "none"
 * or an empty list stands for what the source lacks. InfoJson takes the facts once and hands the
 * nested and optional fields to small helpers, which ask the source for the rest. JsonLine then
 * turns a finished object into text without needing the source.
 */
#include "infojson.h"

#include "chapterlist.h"
#include "timeparse.h"

using nlohmann::ordered_json;
using trimbrook::THeaderFrameKind;
using trimbrook::TMp3Source;
using trimbrook::TStreamFacts;

namespace {

const char* HeaderFrameName(THeaderFrameKind Kind)
{
  // There is no default label, so a compiler can warn when a new kind is not handled here; None
  // falls out to the return below.
  switch (Kind) {
  case THeaderFrameKind::Xing: return "Xing";
  case THeaderFrameKind::Info: return "Info";
  case THeaderFrameKind::Vbri: return "VBRI";
  case THeaderFrameKind::None: break;
  }
  return "none";
}

// Tells a value of 0 from an absent one: a delay of 0 stays 0, and only an empty optional becomes
// null.
template <class T>
ordered_json OrNull(const std::optional<T>& Value)
{
  return Value ? ordered_json(*Value) : ordered_json(nullptr);
}

// Reads every audio frame's side information.
ordered_json GainJson(TMp3Source& Source)
{
  const trimbrook::TGainRange Range = Source.GainRange();
  // Silent granules do not count for the range: with 10 granules, all 10 silent, min and max are
  // null, while 9 silent ones leave one to take them from.
  const bool Any = Range.Granules > Range.SilentGranules;
  return {{"min", Any ? ordered_json(Range.MinGain) : ordered_json(nullptr)},
          {"max", Any ? ordered_json(Range.MaxGain) : ordered_json(nullptr)},
          {"silent_granules", Range.SilentGranules},
          {"headroom_up", Range.HeadroomUp()},
          {"headroom_down", Range.HeadroomDown()},
          {"unreadable_frames", Range.UnreadableFrames}};
}

// The chapters the ID3v2 tag holds, in their order; none without.
ordered_json ChaptersJson(TMp3Source& Source)
{
  ordered_json Chapters = ordered_json::array();
  if (Source.TagsEnd() == 0)
    return Chapters;
  for (const TChapter& Chapter : ChapterListOfTag(Source.Id3v2Tags()).Chapters)
    Chapters.push_back(
        {{"id", Chapter.Id}, {"start_ms", Chapter.StartMs}, {"end_ms", Chapter.EndMs}, {"title", Chapter.Title}});
  return Chapters;
}

ordered_json Id3v2Json(const TMp3Source& Source, const TStreamFacts& Facts)
{
  if (Source.TagsEnd() == 0)
    return nullptr;
  return {{"version", Facts.Id3v2Version}, {"size", Source.TagsEnd()}};
}

}  // namespace

ordered_json InfoJson(TMp3Source& Source, const std::string& Path)
{
  const TStreamFacts Facts = Source.Facts();
  return {
      {"path", Path},
      {"size", Source.SourceSize()},
      {"audio_start", Source.AudioStart()},
      {"audio_end", Facts.AudioEnd},
      {"vbr", Source.IsVBR()},
      {"header_frame", HeaderFrameName(Facts.HeaderFrame)},
      {"frames", Facts.FrameCount},
      {"samples_per_frame", Source.SamplesPerFrame()},
      {"sample_rate", Source.SampleRate()},
      {"channels", Source.Channels()},
      {"samples", Source.SampleCount()},
      {"duration", Source.Duration()},
      {"duration_text", FormatSamples(Source.SampleCount(), Source.SampleRate())},
      {"encoder_delay", OrNull(Facts.EncoderDelay)},
      {"encoder_padding", OrNull(Facts.EncoderPadding)},
      {"encoder", Facts.Encoder.empty() ? ordered_json(nullptr) : ordered_json(Facts.Encoder)},
      {"id3v2", Id3v2Json(Source, Facts)},
      {"id3v1", Source.Id3v1Size() > 0},
      {"chapters", ChaptersJson(Source)},
      {"gain", GainJson(Source)},
  };
}

std::string JsonLine(const ordered_json& Object)
{
  // -1 keeps the object on one line, and false leaves letters outside ASCII unescaped. The
  // library's default error handler would throw at a byte that is not UTF-8.
  return Object.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}
