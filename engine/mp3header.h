// TMP3: the analysis of one MP3 file and the writer of its segments.
// Standard C++ only; the window, the command-line cutter and the tests share it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "filestream.h"
#include "frameheader.h"
#include "framesync.h"
#include "reservoir.h"
#include "xingheader.h"

class TAtomicFile;

// Whether SaveSegment may replace a file that already has the target's name.
enum class TTargetMode { ReplaceExisting, KeepExisting };

// How SaveSegment lays out the segment.
enum class TCutLayout {
  // What a gapless decoder plays is exactly the source's decoded audio from
  // the first requested sample to the last (see gaplesscut.cpp).
  SampleExact,
  // The source's whole frames between the two times and nothing else: the
  // first ones play silent or wrong where their bit reservoir lies before
  // the segment, and the ends are up to a frame off the times.
  FramesOnly
};

// SaveSegment with KeepExisting found the target's name taken.
class ETargetExists : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file's content or the request does not allow the operation.
class EMP3Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TMP3 {
public:
  // Opens the file, keeps it open for the object's life and analyses it.
  // Throws EFileStreamError ("Cannot open file ...", "Stream read error" when
  // no MPEG audio frame is found).
  explicit TMP3(const std::string& FileName);

  const std::string& FileName() const { return FFileName; }
  // Offset of the first frame: the Xing/Info header frame when there is one.
  int64_t AudioStart() const { return FAudioStart; }
  // A "Xing" header frame marks a VBR file; "Info" or none, a CBR one.
  bool IsVBR() const { return FIsVBR; }
  double SecondsPerFrame() const { return FSecondsPerFrame; }
  double Duration() const { return FDuration; }
  int32_t Id3v1Size() const { return FId3v1Size; }
  int64_t SourceSize() const { return FSourceSize; }

  // Length in bytes of the frame whose header is at Offset. Throws
  // "Stream read error" past the end, EMP3Error for an invalid header.
  int32_t FrameLengthAt(int64_t Offset);

  // Writes the audio from StartSeconds to EndSeconds (either order; an end
  // past the audio means its end) to TargetName, sample-exact for gapless
  // decoders (TCutLayout::SampleExact), with the source's leading tag area
  // and ID3v1 tag when IncludeTags is set. False, and no file, for two equal
  // times. The target appears complete or not at all; an existing target is
  // replaced.
  bool SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags);
  // The same; with KeepExisting an existing target is never replaced:
  // ETargetExists is thrown instead, also when the name appears while the
  // segment is being written.
  bool SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags,
                   TTargetMode Mode);
  // The same, in the given layout; the others write TCutLayout::SampleExact.
  bool SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags,
                   TTargetMode Mode, TCutLayout Layout);

private:
  struct TFrameRange {
    int64_t First = 0;  // 0-based index of the first audio frame to copy
    int64_t Last = 0;   // and of the last, inclusive
  };

  std::optional<TFrameSpan> FindFirstFrame();
  int32_t ReadId3v1Size();
  void ReadHeaderFrame();
  std::optional<TFrameHeader> AudioHeaderAt(int64_t Offset);
  double ComputeDuration();
  std::optional<int64_t> PlausibleFrameCount() const;
  int64_t CountFrames();

  TFrameRange FrameRangeOf(int32_t StartSeconds, int32_t EndSeconds) const;
  void RefuseSourceAsTarget(const std::string& TargetName) const;
  std::optional<TFrameWalker> WalkerAtFrame(TBlockReader& Reader, int64_t Index) const;
  std::vector<uint8_t> ReadHeaderFrameBytes();
  void WriteSegment(TAtomicFile& Target, const TFrameRange& Range, int32_t StartSeconds, bool IncludeTags);
  void WriteSampleExactSegment(TAtomicFile& Target, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags);
  struct THeaderFrame {
    std::vector<uint8_t> Bytes;
    TXingHeader Xing;
  };
  THeaderFrame SegmentHeaderFrame(const uint8_t* AudioFrameHeader);
  std::optional<TFrameWalker> WalkerBefore(TBlockReader& Reader, int64_t Index, TReservoir& Reservoir) const;

  std::string FFileName;
  TFileStream FSource;
  int64_t FSourceSize = 0;
  int32_t FId3v1Size = 0;
  int64_t FAudioEnd = 0;          // where the audio ends: the ID3v1 tag or the end of the file
  int64_t FAudioStart = 0;
  TFrameHeader FFirstHeader;      // of the frame at AudioStart
  std::optional<TXingHeader> FXing;
  int64_t FFirstAudioFrame = 0;   // AudioStart, or behind the header frame
  TFrameHeader FAudioHeader;      // of the second audio frame (else the first): the CBR bitrate
  int64_t FSecondAudioFrame = 0;  // where the frames of that bitrate begin
  bool FIsVBR = false;
  double FSecondsPerFrame = 0;
  double FDuration = 0;
};
