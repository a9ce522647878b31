#include "audioend.h"

#include <algorithm>

#include "blockio.h"
#include "framesync.h"
#include "streamlayout.h"

namespace {

// A healthy stream's last block holds a hundred frames or more, so one
// block read answers for it.
constexpr int64_t TailBlockSize = 64 * 1024;

// The end of the last frame walked to from First: junk between frames is
// passed over, as cuts pass over it.
int64_t WalkToEnd(TBlockReader& Reader, const TFrameSpan& First, const TFrameHeader& Reference)
{
  TFrameWalker Walker(Reader, First.Offset, Reference);
  int64_t End = First.End();
  while (const auto Frame = Walker.Next())
    End = Frame->End();
  return End;
}

} // namespace

int64_t LastFrameEnd(TFileStream& Stream, const TStreamLayout& Layout)
{
  TBlockReader Reader(Stream, Layout.AudioEnd, TailBlockSize);
  for (int64_t Until = Layout.AudioEnd; Until > Layout.FirstAudioFrame;) {
    const int64_t From = std::max(Layout.FirstAudioFrame, Until - TailBlockSize);
    if (const auto Found = FindFrame(Reader, From, &Layout.FirstHeader, Until))
      return WalkToEnd(Reader, *Found, Layout.FirstHeader);
    Until = From;
  }
  return Layout.FirstAudioFrame;
}
