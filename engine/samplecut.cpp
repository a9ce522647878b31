// The sample-exact layout: a piece that plays, in a gapless decoder, exactly
// the source's decoded samples from the requested start to the requested
// end, without decoding or re-encoding anything.
//
// Why whole frames are not enough:
// - The bit reservoir. Almost every Layer III frame begins its audio data in
//   the main-data areas of the frames before it (main_data_begin bytes back,
//   up to 511). A copy that starts in the middle of a file lacks those bytes,
//   and decoders quietly play its first frames as silence or noise.
// - Decoders are stateful. A frame's samples depend on the granule before it
//   (overlapping transforms and the synthesis filterbank), so the first frame
//   a decoder meets never plays as it did in the source.
// - Frames are 1152 (or 576) samples long, so a frame grid lands up to a
//   frame away from the requested time; and every decoder puts 529 samples
//   of its own delay in front of the audio.
//
// The layout written:
//   [header frame] [reservoir frame] [priming frames] [start frame ... end frame]
// - Header frame: Xing/Info with a LAME extension (the source's, patched, or
//   one built here), whose encoder delay and padding tell gapless decoders
//   (ffmpeg, mpg123 and most players) which samples to drop at either end.
// - Reservoir frame: a silent frame whose main-data area ends with the bytes
//   that the first copied frame reaches back for (see BuildReservoirFrame).
//   Left out when that frame borrows nothing, as the first frame of a file.
// - Priming frames: one real frame before the start frame in MPEG-1 (two
//   granules), two in MPEG-2 and 2.5 (one granule each). They play wrong, as
//   every decoder's first frame does, but leave the decoder's state as the
//   source's decode had it, so from the start frame on every sample is the
//   source's. No frame beyond the end frame is needed: a frame's samples
//   depend only on what came before.
//
// The arithmetic, as ffmpeg and mpg123 honour the LAME fields: of the frames
// behind the header frame (N of them, F samples each) a gapless decoder plays
// the decoded samples from delay + 529 up to (not including)
// N x F - padding + 529. In the source the same rule places its first played
// sample Lead = encoder delay + 529 samples into its decode (0 without a LAME
// extension: then decoders drop nothing). So requested sample s of the
// source's decode is sample s + Lead of its untrimmed decode, in source frame
// (s + Lead) / F, and lies (lead frames + that frame - first copied frame) x F
// + (s + Lead) mod F samples into the cut's untrimmed decode; delay and
// padding follow from that, with room to spare in their 12 bits (the start
// sits at most three frames into the cut).
#include <algorithm>
#include <vector>

#include "cutlayouts.h"
#include "frameindex.h"
#include "reservoir.h"

namespace trimbrook {

namespace {

int64_t PrimingFrames(const TFrameHeader& Header)
{
  return Header.Version == TMpegVersion::Mpeg1 ? 1 : 2;
}

// The source frames that the samples [Start, End) of its decode take.
struct TSamplePlan {
  int64_t FirstFrame = 0;  // the first frame copied: the priming frames before the start frame
  int64_t LastFrame = 0;   // the frame that holds the last requested sample
};

TSamplePlan PlanOf(int64_t Start, int64_t End, const TStreamLayout& Layout)
{
  const int64_t Length = Layout.SamplesPerFrame();
  const int64_t StartFrame = (Start + Layout.Lead()) / Length;
  return {std::max<int64_t>(0, StartFrame - PrimingFrames(Layout.FirstHeader)), (End + Layout.Lead() - 1) / Length};
}

// A walker at frame Index, having fed the frames whose main data Index may
// reach back into to Reservoir.
std::optional<TFrameWalker> WalkerBefore(TBlockReader& Reader, TCutSource& Source, int64_t Index, TReservoir& Reservoir)
{
  const int64_t Back = std::min(Index, ReservoirReachInFrames(Source.Layout.FirstHeader));
  auto Walker = WalkerAtFrame(Reader, Source.Layout, Source.Frames, Index - Back);
  if (!Walker)
    return std::nullopt;
  for (int64_t i = 0; i < Back; ++i) {
    const auto Frame = Walker->Next();
    if (!Frame)
      return std::nullopt;
    Reservoir.AddFrame(Reader.Peek(Frame->Offset, static_cast<size_t>(Frame->Header.FrameLength)), Frame->Header);
  }
  return Walker;
}

// The source's header frame when it can say all a gapless decoder needs (a
// frame count and a whole LAME extension), else a new one of the source's kind.
THeaderFrame HeaderFrameFor(TCutSource& Source, const uint8_t* Reference)
{
  const auto& Xing = Source.Layout.Xing;
  if (Xing && Xing->Lame && Xing->Lame->Whole && Xing->FrameCount)
    return SourceHeaderFrame(Source);
  return BuiltHeaderFrame(Source, Reference);
}

}  // namespace

// ffmpeg's mp3 demuxer hands the decoder the samples to skip (delay + 529)
// with the piece's first frame, and the padding to discard with each frame
// that holds some. Its decoder carries a skip that outlasts the first frame
// over to the frames behind it, until a frame that comes with a discard of
// its own: that one's skip of 0 replaces what was left. So where the frame
// that ends the skip also holds the padding, the piece plays from that
// frame's first sample. Frames of the piece decode to what the source's
// frames decode to, so that is where Start and End - 1 lie in one source
// frame's samples, and End is not at its end (which needs no discard).
int64_t SampleExactFfmpegLeadIn(int64_t Start, int64_t End, const TStreamLayout& Layout)
{
  const int64_t FrameSamples = Layout.SamplesPerFrame();
  const int64_t First = Start + Layout.Lead();
  const int64_t Last = End - 1 + Layout.Lead();
  if (First / FrameSamples != Last / FrameSamples || (Last + 1) % FrameSamples == 0)
    return 0;
  return First % FrameSamples;
}

void WriteSampleExactPiece(TCutSource& Source, int64_t Start, int64_t End, TPieceWriter& Piece)
{
  const TStreamLayout& Layout = Source.Layout;
  const TSamplePlan Plan = PlanOf(Start, End, Layout);
  const int64_t FrameSamples = Layout.SamplesPerFrame();
  const int64_t Lead = Layout.Lead();

  TBlockReader Reader(Source.Stream, Layout.AudioEnd);
  TReservoir Reservoir(MaxMainDataBegin(Layout.FirstHeader));
  auto Walker = WalkerBefore(Reader, Source, Plan.FirstFrame, Reservoir);
  // A look at the first frame to copy, leaving the walker before it.
  std::optional<TFrameSpan> First;
  if (Walker)
    First = TFrameWalker(*Walker).Next();
  if (!First)
    throw NoFramesFrom(Start, Layout, Source.Stream.Name());
  const auto FirstBytes = Reader.Peek(First->Offset, static_cast<size_t>(First->Header.FrameLength));
  TFrameHeaderBytes Reference;
  std::copy_n(FirstBytes.begin(), Reference.size(), Reference.begin());
  const int32_t Borrowed = MainDataBegin(FirstBytes, First->Header);

  // The reservoir frame also serves when the start lies too close to the
  // beginning for the decoder's delay (a source without a LAME extension, cut
  // from 0 s): one silent frame leaves a decoder's state as a fresh one.
  int64_t Delay = Start + Lead - Plan.FirstFrame * FrameSamples - DecoderDelay;
  std::vector<uint8_t> ReservoirFrame;
  if (Borrowed > 0 || Delay < 0) {
    ReservoirFrame = BuildReservoirFrame(Reference.data(), Reservoir.Tail(Borrowed));
    if (ReservoirFrame.empty())
      throw EMP3Error(EMP3Error::TKind::Unsupported, Source.Stream.Name(),
                      "No frame of this stream can hold its bit reservoir");
    Delay += FrameSamples;
  }

  Piece.BeginAudio(HeaderFrameFor(Source, Reference.data()), End - Start);
  TCopiedFrames Copied;
  if (!ReservoirFrame.empty())
    WriteBuiltFrame(ReservoirFrame, Piece.Writer(), Copied);
  const int64_t BuiltFrames = Copied.Count();
  // The reservoir frame plays silence at any gain; the priming frames take
  // the piece's, so that the start frame decodes as in the source with it.
  if (Piece.Gain())
    Piece.Gain()->StartAt(Plan.FirstFrame);
  CopyMoreFrames(*Walker, Reader, Plan.LastFrame - Plan.FirstFrame + 1, Piece.Writer(), Copied, Piece.Gain());
  // Past the last frame really there the piece ends with the source's music,
  // wherever the analysis expected the end.
  if (Copied.EndsWithLastFrame)
    End = std::min(End, Layout.PlayedEndOf(Plan.FirstFrame + Copied.Count() - BuiltFrames) - Lead);
  if (End <= Start)
    throw NoFramesFrom(Start, Layout, Source.Stream.Name());

  // The last requested sample, counted in the piece's untrimmed decode.
  const int64_t PlayedEnd = (BuiltFrames - Plan.FirstFrame) * FrameSamples + End + Lead;
  TXingUpdate Update;
  Update.EncoderDelay = static_cast<int32_t>(std::clamp<int64_t>(Delay, 0, MaxLameSamples));
  Update.EncoderPadding = static_cast<int32_t>(
      std::clamp<int64_t>(Copied.Count() * FrameSamples - PlayedEnd + DecoderDelay, 0, MaxLameSamples));
  Piece.Finish(Copied, Update);
}

}  // namespace trimbrook
