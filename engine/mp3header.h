// TMP3: the window's view of one MP3 file, in whole seconds: its analysis
// and the writer of its segments. A thin layer over trimbrook::TMp3Source
// (mp3cut.h), which cuts at sample positions, that words its refusals as
// the window shows them.
#pragma once

#include <cstdint>
#include <string>

#include "mp3cut.h"

// The names TMP3's functions take and throw, as its callers know them.
using trimbrook::EFileStreamError;
using trimbrook::EMP3Error;
using trimbrook::ETargetExists;
using trimbrook::TCutLayout;
using trimbrook::TTargetMode;

class TMP3 {
public:
  // Opens the file, keeps it open for the object's life and analyses it.
  // Throws EFileStreamError ('Cannot open file ...') and EMP3Error
  // ("Stream read error" when no MPEG audio frame is found).
  explicit TMP3(const std::string& FileName);

  const std::string& FileName() const { return FSource.FileName(); }
  // Offset of the first frame: the Xing/Info/VBRI header frame when there is one.
  int64_t AudioStart() const { return FSource.AudioStart(); }
  // A Xing or VBRI header frame, or frames of different bitrates, mark a
  // VBR file; "Info" or none, with frames of one bitrate, a CBR one.
  bool IsVBR() const { return FSource.IsVBR(); }
  double SecondsPerFrame() const;
  // What a gapless decoder plays, in seconds.
  double Duration() const { return FSource.Duration(); }
  int32_t Id3v1Size() const { return FSource.Id3v1Size(); }
  int64_t SourceSize() const { return FSource.SourceSize(); }
  trimbrook::TMp3Source& Source() { return FSource; }

  // Length in bytes of the frame whose header is at Offset. Throws
  // "Stream read error" past the end, EMP3Error for an invalid header.
  int32_t FrameLengthAt(int64_t Offset) { return FSource.FrameLengthAt(Offset); }

  // Writes the audio from StartSeconds to EndSeconds (either order; an end
  // past the audio means its end) to TargetName, sample-exact for gapless
  // decoders (TCutLayout::SampleExact), with the source's ID3v2 and ID3v1
  // tags when IncludeTags is set. False, and no file, for two equal times.
  // The target appears complete or not at all; an existing target is
  // replaced. A start the audio does not reach is refused with
  // EMP3Error('Segment start 00:01:30 lies beyond the end of the audio
  // (00:01:02.500)'), or, where the start lies before that end but no frame
  // follows it, 'No audio frame found from segment start 00:00:29 on: the
  // audio is damaged before its end (00:00:30)'.
  bool SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags);
  // The same; with KeepExisting an existing target is never replaced:
  // ETargetExists is thrown instead, also when the name appears while the
  // segment is being written.
  bool SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags,
                   TTargetMode Mode);
  // The same, in the given layout. TCutLayout::FramesOnly numbers frames
  // from whole seconds as Ceil(seconds / seconds per frame), counted from 1
  // in a CBR file and from 0 behind the header frame of a VBR file.
  bool SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags,
                   TTargetMode Mode, TCutLayout Layout);

private:
  trimbrook::TMp3Source FSource;
};
