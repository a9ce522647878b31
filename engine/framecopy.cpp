#include "framecopy.h"

TCopiedFrames CopyFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer)
{
  TCopiedFrames Copied;
  while (Copied.Count() < Count) {
    const auto Frame = Walker.Next();
    if (!Frame) {
      // A segment that runs past the end ends with the last whole frame.
      Copied.EndsWithLastFrame = true;
      return Copied;
    }
    if (Copied.FirstOffset < 0)
      Copied.FirstOffset = Frame->Offset;
    Copied.Toc.AddFrame(Copied.Bytes);
    Writer.Write(Reader.Peek(Frame->Offset, static_cast<size_t>(Frame->Header.FrameLength)));
    Copied.Bytes += Frame->Header.FrameLength;
  }
  Copied.EndsWithLastFrame = !Walker.Next();
  return Copied;
}
