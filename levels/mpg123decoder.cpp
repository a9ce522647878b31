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

}  // namespace

TMpg123Decoder::TInput::TInput(const std::string& FileName) : FBuffer(ReadBufferBytes)
{
  const std::filesystem::path Path = NativePath(FileName);
  CheckRegularFile(Path, FileName);
  FFile.rdbuf()->pubsetbuf(nullptr, 0);  // the buffer here is the only one
  FFile.open(Path, std::ios::binary);
  if (!FFile.is_open())
    throw EDecodeError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  if (FFile.seekg(0, std::ios::end))
    FSize = static_cast<std::streamoff>(FFile.tellg());
}

ptrdiff_t TMpg123Decoder::TInput::Read(unsigned char* Buffer, size_t Bytes)
{
  size_t Done = 0;
  while (Done < Bytes) {
    if (FPosition < FHeldFrom || FPosition >= FHeldFrom + static_cast<int64_t>(FHeld)) {
      // Refill from the position on. A read that fails leaves the stream
      // bad; one that meets the end only failed, which the seek clears.
      FHeldFrom = FPosition;
      FHeld = 0;
      FFile.clear();
      if (!FFile.seekg(FPosition))
        return -1;
      FFile.read(reinterpret_cast<char*>(FBuffer.data()), static_cast<std::streamsize>(FBuffer.size()));
      if (FFile.bad())
        return -1;
      FHeld = static_cast<size_t>(FFile.gcount());
      if (FHeld == 0)
        return static_cast<ptrdiff_t>(Done);
    }
    const size_t Offset = static_cast<size_t>(FPosition - FHeldFrom);
    const size_t Taken = std::min(Bytes - Done, FHeld - Offset);
    std::memcpy(Buffer + Done, FBuffer.data() + Offset, Taken);
    Done += Taken;
    FPosition += static_cast<int64_t>(Taken);
  }
  return static_cast<ptrdiff_t>(Done);
}

int64_t TMpg123Decoder::TInput::Seek(int64_t Offset, int Whence)
{
  const int64_t Base = Whence == SEEK_SET ? 0 : Whence == SEEK_CUR ? FPosition : FSize;
  if (Base < 0 || Base + Offset < 0)
    return -1;
  FPosition = Base + Offset;
  return FPosition;
}

TMpg123Decoder::TMpg123Decoder(const std::string& FileName, TSeeking Seeking) : FFileName(FileName)
{
  InitLibrary();
  FInput = std::make_unique<TInput>(FileName);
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
    throw EDecodeError("Cannot decode file \"" + FileName + "\": " + Why);
  }
}

TMpg123Decoder::~TMpg123Decoder()
{
  mpg123_close(FHandle);
  mpg123_delete(FHandle);
}

void TMpg123Decoder::Fail(const std::string& What) const
{
  throw EDecodeError("Cannot decode file \"" + FFileName + "\": " + What);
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
