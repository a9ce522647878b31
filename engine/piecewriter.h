// What every cut shares, whatever its layout. A piece goes out in this order:
//
//   [ID3v2 tags] [header frame] [audio frames: the layout's] [ID3v1 tag]
//
// and its header frame is filled in last, once the frames behind it are
// known. The two layouts (cutlayouts.h) choose the header frame and write
// the audio frames; TPieceWriter does the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "blockio.h"
#include "framecopy.h"
#include "mp3errors.h"
#include "streamlayout.h"
#include "xingheader.h"

namespace trimbrook {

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
// A new Xing (VBR) or Info (CBR, as the source is) frame with a LAME
// extension, of the stream of the frame whose header bytes Reference holds.
THeaderFrame BuiltHeaderFrame(const TCutSource& Source, const uint8_t* Reference);

// The tags around a piece's audio.
struct TPieceTags {
  // The source's ID3v2 tags in front (unless Own is given) and its ID3v1
  // tag behind.
  bool Source = false;
  // An ID3v2 tag made for the piece, written in front instead.
  const std::vector<uint8_t>* Own = nullptr;
};

class TPieceWriter {
public:
  // Gain, where given, changes the frames the layout copies from the source.
  TPieceWriter(TCutSource& Source, const TPieceTags& Tags, TFileStream& Target, TFrameGain* Gain = nullptr);

  // Writes the tags in front, then the header frame, if any. The source's
  // tags, where they are copied, state the piece's playing time,
  // PlayedSamples (see id3v2length.h).
  void BeginAudio(THeaderFrame HeaderFrame, int64_t PlayedSamples);
  TBlockWriter& Writer() { return FWriter; }
  TFrameGain* Gain() { return FGain; }
  // Writes the ID3v1 tag and fills the header frame in: Update's delay and
  // padding, and the counts of the Copied frames.
  void Finish(const TCopiedFrames& Copied, TXingUpdate Update);
  int64_t Size() const { return FSize; }

private:
  void WriteSourceTags(int64_t PlayedSamples);

  TCutSource& FSource;
  TPieceTags FTags;
  TFileStream& FTarget;
  TBlockWriter FWriter;
  TFrameGain* FGain;
  THeaderFrame FHeaderFrame;
  int64_t FHeaderFramePosition = 0;
  int64_t FSize = 0;
};

// A piece that starts at StartSample where the source, FileName, has no
// frame to copy: EMP3Error StartPastEnd at or past the end of the audio,
// FramesRunOut before it (the stream is damaged in between).
EMP3Error NoFramesFrom(int64_t StartSample, const TStreamLayout& Layout, const std::string& FileName);

}  // namespace trimbrook
