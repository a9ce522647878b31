#include "audioend.h"

#include <algorithm>

#include "blockio.h"
#include "framesync.h"

namespace trimbrook {

namespace {

// A healthy stream's last block holds a hundred frames or more, so one
// block read answers for it.
constexpr int64_t TailBlockSize = 64 * 1024;
// How far behind its block a search reads: a frame that starts in the block
// is confirmed by the header behind it, and one more frame may follow the
// block's last unconfirmed, as the last frame of a stream followed by zeros
// is. No frame behind that one starts in the next block, or the search
// would have found it there.
constexpr int64_t BeyondBlock = 2 * MaxFrameLength + FrameHeaderSize;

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

}  // namespace

// Each block is read once, with the few bytes behind it, by a reader that
// ends there: neither the search nor the walk reads the frameless bytes
// behind it again.
int64_t LastFrameEnd(TFileStream& Stream, const TStreamLayout& Layout)
{
  for (int64_t Until = Layout.AudioEnd; Until > Layout.FirstAudioFrame;) {
    const int64_t From = std::max(Layout.FirstAudioFrame, Until - TailBlockSize);
    TBlockReader Reader(Stream, std::min(Layout.AudioEnd, Until + BeyondBlock), TailBlockSize + BeyondBlock);
    if (const auto Found = FindFrame(Reader, From, &Layout.FirstHeader, Until))
      return WalkToEnd(Reader, *Found, Layout.FirstHeader);
    Until = From;
  }
  return Layout.FirstAudioFrame;
}

}  // namespace trimbrook
