// TMP3::SaveSegment's default layout: a cut that plays, in a gapless
// decoder, exactly the source's decoded samples from the requested start to
// the requested end, without decoding or re-encoding anything.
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

#include "atomicfile.h"
#include "blockio.h"
#include "framecopy.h"
#include "mp3header.h"
#include "reservoir.h"
#include "segmentmessages.h"

namespace {

// The samples that ffmpeg and mpg123 drop in front of the encoder delay:
// the delay of the decoder's own synthesis filterbank.
constexpr int64_t DecoderDelay = 529;

int64_t PrimingFrames(const TFrameHeader& Header)
{
  return Header.Version == TMpegVersion::Mpeg1 ? 1 : 2;
}

// The requested stretch, in samples of the source's decode (End exclusive),
// and the source frames it takes.
struct TSamplePlan {
  int64_t Start = 0;
  int64_t End = 0;
  int64_t Lead = 0;        // untrimmed samples in front of the source's first played one
  int64_t FirstFrame = 0;  // the first frame copied: the priming frames before the start frame
  int64_t LastFrame = 0;   // the frame that holds the last requested sample
};

// What gapless decoders drop from the source's decode: Lead samples in front
// (the encoder delay and the decoder's), and Trimmed in all.
struct TSourceGaps {
  int64_t Lead = 0;
  int64_t Trimmed = 0;
};

TSourceGaps GapsOf(const std::optional<TXingHeader>& Xing)
{
  if (!Xing || !Xing->Lame)
    return {};
  return {Xing->Lame->EncoderDelay + DecoderDelay, int64_t{Xing->Lame->EncoderDelay} + Xing->Lame->EncoderPadding};
}

TSamplePlan PlanOf(int32_t StartSeconds, int32_t EndSeconds, const TFrameHeader& Stream, const TSourceGaps& Gaps)
{
  TSamplePlan Plan;
  const int64_t Length = Stream.SamplesPerFrame;
  Plan.Start = int64_t{StartSeconds} * Stream.SampleRate;
  Plan.End = int64_t{EndSeconds} * Stream.SampleRate;
  Plan.Lead = Gaps.Lead;
  const int64_t StartFrame = (Plan.Start + Plan.Lead) / Length;
  Plan.FirstFrame = std::max<int64_t>(0, StartFrame - PrimingFrames(Stream));
  Plan.LastFrame = (Plan.End + Plan.Lead - 1) / Length;
  return Plan;
}

// How many samples the source's decode holds when it has Frames frames.
int64_t MusicLength(int64_t Frames, const TFrameHeader& Stream, const TSourceGaps& Gaps)
{
  return Frames * Stream.SamplesPerFrame - Gaps.Trimmed;
}

// What the header frame says of a segment of Copied frames behind it.
TXingUpdate SegmentUpdate(const TCopiedFrames& Copied, int64_t HeaderFrameBytes, int64_t Delay, int64_t Padding)
{
  TXingUpdate Update = HeaderFrameCounts(Copied, HeaderFrameBytes);
  Update.EncoderDelay = static_cast<int32_t>(std::clamp<int64_t>(Delay, 0, MaxLameSamples));
  Update.EncoderPadding = static_cast<int32_t>(std::clamp<int64_t>(Padding, 0, MaxLameSamples));
  return Update;
}

} // namespace

// A walker at frame Index, having fed the frames whose main data Index may
// reach back into to Reservoir.
std::optional<TFrameWalker> TMP3::WalkerBefore(TBlockReader& Reader, int64_t Index, TReservoir& Reservoir) const
{
  const int64_t Back = std::min(Index, ReservoirReachInFrames(FFirstHeader));
  auto Walker = WalkerAtFrame(Reader, Index - Back);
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
// frame count and a LAME extension), else a new one of the source's kind.
TMP3::THeaderFrame TMP3::SegmentHeaderFrame(const uint8_t* AudioFrameHeader)
{
  if (FXing && FXing->Lame && FXing->FrameCount)
    return {ReadHeaderFrameBytes(), *FXing};
  THeaderFrame Built;
  Built.Bytes = BuildXingHeaderFrame(AudioFrameHeader, !FIsVBR);
  const auto Header = DecodeFrameHeader(Built.Bytes.data());
  const auto Xing = Built.Bytes.empty() ? std::nullopt : ReadXingHeader(Built.Bytes, *Header);
  if (!Xing)
    throw EMP3Error("No header frame can be made for this kind of stream");
  Built.Xing = *Xing;
  return Built;
}

void TMP3::WriteSampleExactSegment(TAtomicFile& Target, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags)
{
  const TSourceGaps Gaps = GapsOf(FXing);
  TSamplePlan Plan = PlanOf(StartSeconds, EndSeconds, FFirstHeader, Gaps);
  const int64_t FrameSamples = FFirstHeader.SamplesPerFrame;

  TBlockReader Reader(FSource, FAudioEnd);
  TReservoir Reservoir(MaxMainDataBegin(FFirstHeader));
  auto Walker = WalkerBefore(Reader, Plan.FirstFrame, Reservoir);
  // A look at the first frame to copy, leaving the walker before it.
  std::optional<TFrameSpan> First;
  if (Walker)
    First = TFrameWalker(*Walker).Next();
  if (!First)
    throw EMP3Error(BeyondEndMessage(StartSeconds, FDuration));
  const auto FirstBytes = Reader.Peek(First->Offset, static_cast<size_t>(First->Header.FrameLength));
  TFrameHeaderBytes Reference;
  std::copy_n(FirstBytes.begin(), Reference.size(), Reference.begin());
  const int32_t Borrowed = MainDataBegin(FirstBytes, First->Header);

  // The reservoir frame also serves when the start lies too close to the
  // beginning for the decoder's delay (a source without a LAME extension, cut
  // from 0 s): one silent frame leaves a decoder's state as a fresh one.
  int64_t Delay = Plan.Start + Plan.Lead - Plan.FirstFrame * FrameSamples - DecoderDelay;
  std::vector<uint8_t> ReservoirFrame;
  if (Borrowed > 0 || Delay < 0) {
    ReservoirFrame = BuildReservoirFrame(Reference.data(), Reservoir.Tail(Borrowed));
    if (ReservoirFrame.empty())
      throw EMP3Error("No frame of this stream can hold its bit reservoir");
    Delay += FrameSamples;
  }

  TBlockWriter Writer(Target.Stream());
  if (IncludeTags && FAudioStart > 0)
    CopyBytes(FSource, 0, FAudioStart, Writer);
  const int64_t HeaderFramePosition = Writer.Position();
  THeaderFrame HeaderFrame = SegmentHeaderFrame(Reference.data());
  Writer.Write(HeaderFrame.Bytes);
  TCopiedFrames Copied;
  if (!ReservoirFrame.empty())
    WriteBuiltFrame(ReservoirFrame, Writer, Copied);
  const int64_t BuiltFrames = Copied.Count();
  CopyMoreFrames(*Walker, Reader, Plan.LastFrame - Plan.FirstFrame + 1, Writer, Copied);
  // Past the end of the source the segment ends with its music, which the
  // frames really there tell, whatever a header frame claims.
  if (Copied.EndsWithLastFrame)
    Plan.End = std::min(Plan.End, MusicLength(Plan.FirstFrame + Copied.Count() - BuiltFrames, FFirstHeader, Gaps));
  if (Plan.End <= Plan.Start)
    throw EMP3Error(BeyondEndMessage(StartSeconds, FDuration));
  if (IncludeTags && FId3v1Size > 0)
    CopyBytes(FSource, FSourceSize - FId3v1Size, FId3v1Size, Writer);
  Writer.Flush();

  // The last requested sample, counted in the segment's untrimmed decode.
  const int64_t PlayedEnd = (BuiltFrames - Plan.FirstFrame) * FrameSamples + Plan.End + Plan.Lead;
  const int64_t Padding = Copied.Count() * FrameSamples - PlayedEnd + DecoderDelay;
  PatchXingHeader(HeaderFrame.Bytes, HeaderFrame.Xing,
                  SegmentUpdate(Copied, static_cast<int64_t>(HeaderFrame.Bytes.size()), Delay, Padding));
  Target.Stream().Seek(HeaderFramePosition);
  Target.Stream().WriteExact(HeaderFrame.Bytes.data(), HeaderFrame.Bytes.size());
}
