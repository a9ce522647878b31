#include "infojson.h"

#include "timeparse.h"

using nlohmann::ordered_json;
using trimbrook::THeaderFrameKind;
using trimbrook::TMp3Source;
using trimbrook::TStreamFacts;

namespace {

const char* HeaderFrameName(THeaderFrameKind Kind)
{
  switch (Kind) {
  case THeaderFrameKind::Xing: return "Xing";
  case THeaderFrameKind::Info: return "Info";
  case THeaderFrameKind::Vbri: return "VBRI";
  case THeaderFrameKind::None: break;
  }
  return "none";
}

template <class T>
ordered_json OrNull(const std::optional<T>& Value)
{
  return Value ? ordered_json(*Value) : ordered_json(nullptr);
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
  };
}

std::string JsonLine(const ordered_json& Object)
{
  return Object.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}
