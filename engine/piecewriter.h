// What every cut shares, whatever its layout. A piece goes out in this order:
//
//   [ID3v2 tags] [header frame] [audio frames: the layout's] [ID3v1 tag]
//
// and its header frame is filled in last, once the frames behind it are
// known. The two layouts (samplecut.cpp, framescut.cpp) choose the header
// frame and write the audio frames; TPieceWriter does the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "blockio.h"
#include "framecopy.h"
#include "mp3cut.h"
#include "streamlayout.h"
#include "xingheader.h"

class TFrameIndex;

// The analysed source that a cut reads.
struct TCutSource {
  TFileStream& Stream;
  const TStreamLayout& Layout;
  TFrameIndex* Frames;  // for a VBR stream
};

struct THeaderFrame {
  std::vector<uint8_t> Bytes;  // none: the piece has no header frame
  std::optional<TXingHeader> Xing;
};

// The source's Xing or Info frame as it is, or none.
THeaderFrame SourceHeaderFrame(TCutSource& Source);
// A new Xing (VBR) or Info (CBR) frame with a LAME extension, of the stream
// of the frame whose header bytes Reference holds.
THeaderFrame BuiltHeaderFrame(const uint8_t* Reference, bool IsVBR);

class TPieceWriter {
public:
  TPieceWriter(TCutSource& Source, const TCutRequest& Request, TFileStream& Target);

  // Writes the tags in front, then the header frame, if any. The source's
  // tags, where they are copied, state the piece's playing time,
  // PlayedSamples (see id3v2length.h).
  void BeginAudio(THeaderFrame HeaderFrame, int64_t PlayedSamples);
  TBlockWriter& Writer() { return FWriter; }
  // Writes the ID3v1 tag and fills the header frame in: Update's delay and
  // padding, and the counts of the Copied frames.
  void Finish(const TCopiedFrames& Copied, TXingUpdate Update);
  int64_t Size() const { return FSize; }

private:
  void WriteSourceTags(int64_t PlayedSamples);

  TCutSource& FSource;
  const TCutRequest& FRequest;
  TFileStream& FTarget;
  TBlockWriter FWriter;
  THeaderFrame FHeaderFrame;
  int64_t FHeaderFramePosition = 0;
  int64_t FSize = 0;
};

// Why a piece that starts at StartSample cannot be cut, in the window's
// terms: 'Segment start 00:01:30 lies beyond the end of the audio (00:01:02.500)',
// or, where the start lies before that end but no frame follows it, that
// the audio is damaged.
std::string BeyondEndMessage(int64_t StartSample, const TStreamLayout& Layout);

// The two layouts. Each throws EMP3Error(BeyondEndMessage) when the source
// has no frame to copy.
void WriteSampleExactPiece(TCutSource& Source, int64_t Start, int64_t End, TPieceWriter& Piece);
// The source's samples before Start that ffmpeg plays in front of the
// sample-exact piece [Start, End) (see samplecut.cpp).
int64_t SampleExactFfmpegLeadIn(int64_t Start, int64_t End, const TStreamLayout& Layout);
struct TFrameRange {
  int64_t First = 0;  // audio frame numbers, 0 the first behind the header frame
  int64_t Last = 0;   // inclusive
};
void WriteWholeFramesPiece(TCutSource& Source, const TFrameRange& Range, int64_t StartSample, TPieceWriter& Piece);
