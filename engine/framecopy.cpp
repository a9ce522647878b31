#include "framecopy.h"

TCopiedFrames CopyFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer)
{
  TCopiedFrames Copied;
  CopyMoreFrames(Walker, Reader, Count, Writer, Copied);
  return Copied;
}

void CopyMoreFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer,
                    TCopiedFrames& Copied)
{
  for (int64_t Done = 0; Done < Count; ++Done) {
    const auto Frame = Walker.Next();
    if (!Frame) {
      // A segment that runs past the end ends with the last whole frame.
      Copied.EndsWithLastFrame = true;
      return;
    }
    if (Copied.FirstOffset < 0)
      Copied.FirstOffset = Frame->Offset;
    Copied.Toc.AddFrame(Copied.Bytes);
    Writer.Write(Reader.Peek(Frame->Offset, static_cast<size_t>(Frame->Header.FrameLength)));
    Copied.Bytes += Frame->Header.FrameLength;
  }
  Copied.EndsWithLastFrame = !Walker.Next();
}

void WriteBuiltFrame(std::span<const uint8_t> Frame, TBlockWriter& Writer, TCopiedFrames& Copied)
{
  Copied.Toc.AddFrame(Copied.Bytes);
  Writer.Write(Frame);
  Copied.Bytes += static_cast<int64_t>(Frame.size());
}
