// The frames-only layout: the source's whole frames from one frame to
// another, byte for byte, behind the source's Xing or Info frame (patched
// for the piece) where it has one. The piece's first frames play silent or
// wrong where their bit reservoir lies before it, and its ends lie up to a
// frame away from the requested times; the sample-exact layout
// (samplecut.cpp) has neither fault.
#include <algorithm>

#include "cutlayouts.h"
#include "frameindex.h"

namespace trimbrook {

bool WriteWholeFramesPiece(TCutSource& Source, int64_t First, int64_t Last, TPieceWriter& Piece)
{
  const TStreamLayout& Layout = Source.Layout;
  TBlockReader Reader(Source.Stream, Layout.AudioEnd);
  auto Walker = WalkerAtFrame(Reader, Layout, Source.Frames, First);
  if (!Walker)
    return false;

  // Whole frames, as a decoder that knows no delay and padding plays them.
  const int64_t Frames = std::min(Last + 1, Layout.FrameCount) - First;
  Piece.BeginAudio(SourceHeaderFrame(Source), std::max<int64_t>(0, Frames) * Layout.SamplesPerFrame());
  if (Piece.Gain())
    Piece.Gain()->StartAt(First);
  const TCopiedFrames Copied = CopyFrames(*Walker, Reader, Last - First + 1, Piece.Writer(), Piece.Gain());
  if (Copied.Count() == 0)
    return false;
  TXingUpdate Update;
  Update.KeepEncoderDelay = Copied.FirstOffset == Layout.FirstAudioFrame;
  Update.KeepEncoderPadding = Copied.EndsWithLastFrame && Layout.Complete;
  Piece.Finish(Copied, Update);
  return true;
}

}  // namespace trimbrook
