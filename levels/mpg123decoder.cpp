#include "mpg123decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mpg123.h>

#include "filename.h"

using trimbrook::NativePath;

namespace {

// The file reaches libmpg123 through a large buffer of its own. libmpg123's
// own reader takes a byte at a time while it looks for the next frame after
// a seek, and walks frame by frame from a point of the Xing table to the
// frame it seeks: one system call for each step. From the buffer a step costs
// nanoseconds, and a seek within the buffer reads nothing again.
constexpr size_t ReadBufferBytes = 1024 * 1024;

ssize_t ReadFile(void* Input, void* Buffer, size_t Bytes)
{
  return static_cast<TMpg123Decoder::TInput*>(Input)->Read(static_cast<unsigned char*>(Buffer), Bytes);
}

off_t SeekFile(void* Input, off_t Offset, int Whence)
{
  return static_cast<off_t>(static_cast<TMpg123Decoder::TInput*>(Input)->Seek(Offset, Whence));
}

// A pipe or a device would block the reader or never end.
void CheckRegularFile(const std::filesystem::path& Path, const std::string& FileName)
{
  std::error_code Error;
  const auto Status = std::filesystem::status(Path, Error);
  if (Error)
    throw EDecodeError("Cannot open file \"" + FileName + "\". " + Error.message());
  if (!std::filesystem::is_regular_file(Status))
    throw EDecodeError("Cannot open file \"" + FileName + "\". It is not a regular file");
}

// libmpg123 before 1.27 needs one mpg123_init() per process; later ones
// ignore it.
void InitLibrary()
{
  static const int Status = mpg123_init();
  if (Status != MPG123_OK)
    throw EDecodeError(std::string("libmpg123 cannot start: ") + mpg123_plain_strerror(Status));
}

// Where a layer III frame's side information is, and how far back its main
// data begins. Only a frame read and not yet decoded shows its bytes.
void DescribeSideInfo(mpg123_handle* Handle, const mpg123_frameinfo& Info, TMpg123Decoder::TFrame& Frame)
{
  Frame.SideInfoStart = Frame.SideInfoBytes = Frame.MainDataBegin = 0;
  unsigned long Header = 0;
  unsigned char* Body = nullptr;
  size_t BodyBytes = 0;
  if (Info.layer != 3 || mpg123_framedata(Handle, &Header, &Body, &BodyBytes) != MPG123_OK || !Body)
    return;
  const bool Mpeg1 = Info.version == MPG123_1_0;
  const bool Mono = Info.mode == MPG123_M_MONO;
  const size_t Checksum = (Info.flags & MPG123_CRC) ? 2 : 0;
  const size_t Side = Mpeg1 ? (Mono ? 17 : 32) : (Mono ? 9 : 17);
  if (BodyBytes < Checksum + Side)
    return;
  // main_data_begin: the side information's first 9 bits (MPEG-1) or 8.
  const unsigned char* Bits = Body + Checksum;
  Frame.SideInfoStart = static_cast<int32_t>(4 + Checksum);
  Frame.SideInfoBytes = static_cast<int32_t>(Side);
  Frame.MainDataBegin = Mpeg1 ? (Bits[0] << 1) | (Bits[1] >> 7) : Bits[0];
}

}  // namespace

TMpg123Decoder::TFile::TFile(const std::string& FileName) : FName(FileName)
{
  const std::filesystem::path Path = NativePath(FileName);
  CheckRegularFile(Path, FileName);
  FStream.rdbuf()->pubsetbuf(nullptr, 0);  // each reader's buffer is the only one
  FStream.open(Path, std::ios::binary);
  if (!FStream.is_open())
    throw EDecodeError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  if (FStream.seekg(0, std::ios::end))
    FSize = static_cast<std::streamoff>(FStream.tellg());
}

ptrdiff_t TMpg123Decoder::TFile::ReadAt(int64_t Offset, unsigned char* Buffer, size_t Bytes)
{
  const std::lock_guard Hold(FLock);
  // A read that fails leaves the stream bad; one that meets the end only
  // failed, which clearing forgets.
  FStream.clear();
  if (!FStream.seekg(Offset))
    return -1;
  FStream.read(reinterpret_cast<char*>(Buffer), static_cast<std::streamsize>(Bytes));
  if (FStream.bad())
    return -1;
  return static_cast<ptrdiff_t>(FStream.gcount());
}

TMpg123Decoder::TInput::TInput(std::shared_ptr<TFile> File) : FFile(std::move(File)), FBuffer(ReadBufferBytes) {}

ptrdiff_t TMpg123Decoder::TInput::Read(unsigned char* Buffer, size_t Bytes)
{
  size_t Done = 0;
  while (Done < Bytes) {
    if (FPosition < FHeldFrom || FPosition >= FHeldFrom + static_cast<int64_t>(FHeld)) {
      FHeldFrom = FPosition;
      FHeld = 0;
      const ptrdiff_t Got = FFile->ReadAt(FPosition, FBuffer.data(), FBuffer.size());
      if (Got < 0)
        return -1;
      FHeld = static_cast<size_t>(Got);
      if (FHeld == 0)
        return static_cast<ptrdiff_t>(Done);
    }
    const size_t Offset = static_cast<size_t>(FPosition - FHeldFrom);
    const size_t Taken = std::min(Bytes - Done, FHeld - Offset);
    std::memcpy(Buffer + Done, FBuffer.data() + Offset, Taken);
    ApplyPatches(FPosition, Buffer + Done, Taken);
    Done += Taken;
    FPosition += static_cast<int64_t>(Taken);
  }
  return static_cast<ptrdiff_t>(Done);
}

void TMpg123Decoder::TInput::ApplyPatches(int64_t From, unsigned char* Buffer, size_t Bytes) const
{
  const int64_t To = From + static_cast<int64_t>(Bytes);
  for (const TPatch& Patch : FPatches) {
    const int64_t Start = std::max(From, Patch.Offset);
    const int64_t End = std::min(To, Patch.Offset + static_cast<int64_t>(Patch.Bytes.size()));
    if (Start < End)
      std::memcpy(Buffer + (Start - From), Patch.Bytes.data() + (Start - Patch.Offset),
                  static_cast<size_t>(End - Start));
  }
}

int64_t TMpg123Decoder::TInput::Seek(int64_t Offset, int Whence)
{
  const int64_t Base = Whence == SEEK_SET ? 0 : Whence == SEEK_CUR ? FPosition : FFile->Size();
  if (Base < 0 || Base + Offset < 0)
    return -1;
  FPosition = Base + Offset;
  return FPosition;
}

TMpg123Decoder::TMpg123Decoder(const std::string& FileName, TSeeking Seeking)
    : TMpg123Decoder(std::make_shared<TFile>(FileName), Seeking)
{
}

TMpg123Decoder::TMpg123Decoder(std::shared_ptr<TFile> File, TSeeking Seeking) : FFile(std::move(File))
{
  InitLibrary();
  FInput = std::make_unique<TInput>(FFile);
  Open(Seeking);
}

void TMpg123Decoder::Open(TSeeking Seeking)
{
  int Error = MPG123_OK;
  FHandle = mpg123_new(nullptr, &Error);
  if (!FHandle) {
    throw EDecodeError(std::string("libmpg123 cannot start: ") + mpg123_plain_strerror(Error));
  }
  // Gapless: the encoder's delay and padding are dropped, so sample 0 is the
  // first sample of music. Quiet: problems come back as errors, never as
  // text on the program's standard error.
  long Flags = MPG123_GAPLESS | MPG123_QUIET;
  if (Seeking == TSeeking::Fuzzy)
    Flags |= MPG123_FUZZY;
  mpg123_param(FHandle, MPG123_ADD_FLAGS, Flags, 0);
  // Damage in the middle of a file ends nothing: the search for the next
  // frame goes on however far the damage reaches (by default it gives up
  // after a kilobyte, and with it the rest of the file).
  mpg123_param(FHandle, MPG123_RESYNC_LIMIT, -1, 0);
  // Float samples at every rate the file may have, so nothing is resampled
  // and full scale is 1.
  mpg123_format_none(FHandle);
  const long* Rates = nullptr;
  size_t RateCount = 0;
  mpg123_rates(&Rates, &RateCount);
  for (size_t I = 0; I < RateCount; ++I)
    mpg123_format(FHandle, Rates[I], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_replace_reader_handle(FHandle, ReadFile, SeekFile, nullptr);
  if (mpg123_open_handle(FHandle, FInput.get()) != MPG123_OK) {
    const std::string Why = mpg123_strerror(FHandle);
    mpg123_delete(FHandle);
    throw EDecodeError("Cannot decode file \"" + FFile->Name() + "\": " + Why);
  }
}

TMpg123Decoder::~TMpg123Decoder()
{
  mpg123_close(FHandle);
  mpg123_delete(FHandle);
}

void TMpg123Decoder::Fail(const std::string& What) const
{
  throw EDecodeError("Cannot decode file \"" + FFile->Name() + "\": " + What);
}

void TMpg123Decoder::ReadFormat()
{
  long Rate = 0;
  int Channels = 0;
  int Encoding = 0;
  if (mpg123_getformat(FHandle, &Rate, &Channels, &Encoding) != MPG123_OK)
    Fail(mpg123_strerror(FHandle));
  if (Encoding != MPG123_ENC_FLOAT_32 || Channels < 1)
    Fail("libmpg123 gives no float samples");
  FSampleRate = static_cast<int32_t>(Rate);
  FChannels = Channels;
}

bool TMpg123Decoder::NextFrame(TFrame& Frame)
{
  for (;;) {
    off_t Number = 0;
    unsigned char* Audio = nullptr;
    size_t Bytes = 0;
    switch (mpg123_decode_frame(FHandle, &Number, &Audio, &Bytes)) {
    case MPG123_NEW_FORMAT:
      // Announced before the first frame of the format, without its samples.
      ReadFormat();
      continue;
    case MPG123_OK:
      if (FChannels == 0)
        ReadFormat();
      if (!DescribeFrame(Frame))
        continue;
      Frame.Samples = reinterpret_cast<const float*>(Audio);
      Frame.Values = Bytes / sizeof(float);
      Frame.Channels = FChannels;
      Frame.Number = static_cast<int64_t>(Number);
      return true;
    case MPG123_DONE: return false;
    default: Fail(mpg123_strerror(FHandle));
    }
  }
}

bool TMpg123Decoder::SkipFrame(TFrame& Frame)
{
  for (;;) {
    switch (mpg123_framebyframe_next(FHandle)) {
    case MPG123_NEW_FORMAT:
      // Announced with the frame of the new format, which is read.
      ReadFormat();
      [[fallthrough]];
    case MPG123_OK:
      if (FChannels == 0)
        ReadFormat();
      if (!DescribeFrame(Frame))
        continue;
      Frame.Samples = nullptr;
      Frame.Values = 0;
      Frame.Channels = FChannels;
      Frame.Number = static_cast<int64_t>(mpg123_tellframe(FHandle));
      return true;
    case MPG123_DONE: return false;
    default: Fail(mpg123_strerror(FHandle));
    }
  }
}

bool TMpg123Decoder::DescribeFrame(TFrame& Frame)
{
  mpg123_frameinfo Info{};
  if (mpg123_info(FHandle, &Info) != MPG123_OK)
    Fail(mpg123_strerror(FHandle));
  const int64_t Offset = mpg123_framepos(FHandle);
  if (FLayer == 0) {
    FLayer = Info.layer;
    FStreamRate = static_cast<int32_t>(Info.rate);
  }
  // What resynchronising finds in damage may be no frame at all: one of
  // another layer or rate than the stream's is passed over like the rest.
  if (Info.layer != FLayer || Info.rate != FStreamRate)
    return false;
  Frame.SkippedBytes = FExpectedNext < 0 ? 0 : std::max<int64_t>(0, Offset - FExpectedNext);
  FExpectedNext = Offset + Info.framesize;
  Frame.Offset = Offset;
  Frame.Length = Info.framesize;
  DescribeSideInfo(FHandle, Info, Frame);
  Frame.Bitrate = Info.bitrate * 1000;
  Frame.SamplesPerFrame = mpg123_spf(FHandle);
  Frame.VbrStream = Info.vbr != MPG123_CBR;
  return true;
}

int64_t TMpg123Decoder::Length()
{
  const off_t Samples = mpg123_length(FHandle);
  return Samples < 0 ? -1 : static_cast<int64_t>(Samples);
}

int64_t TMpg123Decoder::SeekTo(int64_t Sample)
{
  const off_t At = mpg123_seek(FHandle, static_cast<off_t>(Sample), SEEK_SET);
  if (At < 0)
    Fail(mpg123_strerror(FHandle));
  FExpectedNext = -1;  // the bytes jumped over are no damage
  return At;
}

int64_t TMpg123Decoder::SeekToFrame(int64_t Number, int64_t WarmupFrames, int64_t WarmupOffset,
                                    std::vector<TPatch> Patches)
{
  FInput->SetPatches(std::move(Patches));
  // libmpg123 decodes its "preframes" in front of a frame it seeks, and
  // finds where they begin in its index of frame positions: one entry that
  // says where frame Number - WarmupFrames is spares it the walk from the
  // start. (The index's first entry, frame 0, is never looked up here.)
  mpg123_param(FHandle, MPG123_PREFRAMES, static_cast<long>(WarmupFrames), 0);
  off_t Index[2] = {static_cast<off_t>(WarmupOffset), static_cast<off_t>(WarmupOffset)};
  if (mpg123_set_index(FHandle, Index, static_cast<off_t>(Number - WarmupFrames), 2) != MPG123_OK ||
      mpg123_seek_frame(FHandle, static_cast<off_t>(Number), SEEK_SET) < 0)
    Fail(mpg123_strerror(FHandle));
  FExpectedNext = -1;
  const off_t At = mpg123_tell(FHandle);
  if (At < 0)
    Fail(mpg123_strerror(FHandle));
  return At;
}
