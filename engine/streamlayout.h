// What the analysis of an MP3 file found (streamanalysis.h): one value that
// describes its stream, which every cut reads.
//
//   [ID3v2 tags] [junk] [header frame] [audio frames ...] [APE, Lyrics3v2] [ID3v1 tag]
//   0            TagsEnd AudioStart     FirstAudioFrame    AudioEnd                    SourceSize
#pragma once

#include <cstdint>
#include <optional>

#include "frameheader.h"
#include "vbriheader.h"
#include "xingheader.h"

namespace trimbrook {

// The samples that ffmpeg and mpg123 drop in front of the encoder delay:
// the delay of the decoder's own synthesis filterbank.
constexpr int64_t DecoderDelay = 529;

struct TStreamLayout {
  int64_t SourceSize = 0;
  int64_t TagsEnd = 0;          // behind the leading ID3v2 tags; 0 without
  int64_t AudioStart = 0;       // the first frame: the header frame where there is one
  int64_t FirstAudioFrame = 0;  // behind the header frame
  // Where the frames end: the tags behind them or the end of the file; a
  // CBR stream's last frame, where only bytes that are no frames follow it.
  int64_t AudioEnd = 0;
  int32_t Id3v1Size = 0;
  TFrameHeader FirstHeader;         // of the frame at AudioStart
  TFrameHeader AudioHeader;         // of an audio frame behind the first: the CBR bitrate
  int64_t SecondAudioFrame = 0;     // where frames of that bitrate begin
  std::optional<TXingHeader> Xing;  // a Xing or Info header frame
  std::optional<TVbriHeader> Vbri;  // a VBRI header frame
  bool IsVBR = false;               // a Xing or VBRI header, or frames of different bitrates
  int64_t FrameCount = 0;           // audio frames
  // The stream ends where its encoder ended it, so the LAME padding is real;
  // false for a file cut short (its header frame counts more frames).
  bool Complete = true;

  bool HasHeaderFrame() const { return Xing || Vbri; }
  bool HasLame() const { return Xing && Xing->Lame; }
  int32_t SampleRate() const { return FirstHeader.SampleRate; }
  int32_t SamplesPerFrame() const { return FirstHeader.SamplesPerFrame; }
  // Untrimmed samples that gapless decoders drop in front of the first
  // played one: the encoder delay and their own, where a LAME extension
  // tells the delay; else they drop nothing.
  int64_t Lead() const;
  // Where their playing ends, counted in untrimmed samples, when they decode
  // Frames frames: the padding is dropped from the end of a complete stream.
  int64_t PlayedEndOf(int64_t Frames) const;
  int64_t PlayedEnd() const { return PlayedEndOf(FrameCount); }
  // The samples a gapless decoder plays.
  int64_t SampleCount() const { return PlayedEnd() - Lead() > 0 ? PlayedEnd() - Lead() : 0; }
};

}  // namespace trimbrook
