// The frames-only layout: the source's whole frames from one frame to
// another, byte for byte, behind the source's Xing or Info frame (patched
// for the piece) where it has one. The piece's first frames play silent or
// wrong where their bit reservoir lies before it, and its ends lie up to a
// frame away from the requested times; the sample-exact layout
// (samplecut.cpp) has neither fault.
#include <algorithm>

#include "frameindex.h"
#include "piecewriter.h"

void WriteWholeFramesPiece(TCutSource& Source, const TFrameRange& Range, int64_t StartSample, TPieceWriter& Piece)
{
  const TStreamLayout& Layout = Source.Layout;
  TBlockReader Reader(Source.Stream, Layout.AudioEnd);
  auto Walker = WalkerAtFrame(Reader, Layout, Source.Frames, Range.First);
  if (!Walker)
    throw EMP3Error(BeyondEndMessage(StartSample, Layout));

  // Whole frames, as a decoder that knows no delay and padding plays them.
  const int64_t Frames = std::min(Range.Last + 1, Layout.FrameCount) - Range.First;
  Piece.BeginAudio(SourceHeaderFrame(Source), std::max<int64_t>(0, Frames) * Layout.SamplesPerFrame());
  const TCopiedFrames Copied = CopyFrames(*Walker, Reader, Range.Last - Range.First + 1, Piece.Writer());
  if (Copied.Count() == 0)
    throw EMP3Error(BeyondEndMessage(StartSample, Layout));
  TXingUpdate Update;
  Update.KeepEncoderDelay = Copied.FirstOffset == Layout.FirstAudioFrame;
  Update.KeepEncoderPadding = Copied.EndsWithLastFrame && Layout.Complete;
  Piece.Finish(Copied, Update);
}
