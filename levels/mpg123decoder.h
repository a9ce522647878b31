// One MP3 file opened for decoding with libmpg123: gapless, in 32-bit float
// samples at the file's own rate and channel count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

struct mpg123_handle_struct;

// The file cannot be opened or decoded; what() says which file and why.
class EDecodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TMpg123Decoder {
public:
  // How seeking finds its place.
  enum class TSeeking {
    // Exact: a seek walks the frames up to its place.
    Exact,
    // Guessed from the bitrate or from the Xing table of a VBR file: quick,
    // and a little off on a VBR file.
    Fuzzy
  };

  // One decoded frame: Values interleaved samples, Values / Channels per channel.
  struct TFrame {
    const float* Samples = nullptr;
    size_t Values = 0;
    int Channels = 0;
    int64_t Number = 0;           // libmpg123's count of the stream's frames, from 0
    int64_t Offset = 0;           // where its header is in the file
    int32_t Length = 0;           // bytes, header included
    int32_t Bitrate = 0;          // bit/s
    int32_t SamplesPerFrame = 0;  // before gapless trimming
    bool VbrStream = false;       // a Xing or VBRI header says the bitrate varies
    // Bytes in front of the frame that held no frame of the stream: damage
    // that decoding resynchronised past, since the frame before. 0 for the
    // first frame, whatever junk stands before it.
    int64_t SkippedBytes = 0;
    // Layer III: where its side information begins (behind the header and
    // the checksum), how long it is, and how many bytes in front of the
    // frame its main data begins (the bit reservoir). 0 for layers I and II.
    int32_t SideInfoStart = 0;
    int32_t SideInfoBytes = 0;
    int32_t MainDataBegin = 0;
  };

  // Bytes that a decoder reads in place of the file's: see SeekToFrame.
  struct TPatch {
    int64_t Offset = 0;
    std::vector<unsigned char> Bytes;
  };

  // The open file, which any number of decoders may read at once (each
  // through a buffer of its own, see TInput): the file is opened once, so
  // all of them read the same file even when its name is given to another.
  class TFile {
  public:
    // Opens the file; throws EDecodeError when it cannot, or when it is no
    // regular file.
    explicit TFile(const std::string& FileName);
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    const std::string& Name() const { return FName; }
    int64_t Size() const { return FSize; }
    // Up to Bytes bytes from Offset on; -1 on a read error.
    ptrdiff_t ReadAt(int64_t Offset, unsigned char* Buffer, size_t Bytes);

  private:
    std::string FName;
    std::mutex FLock;  // one read at a time: a read is a seek and a read of the one stream
    std::ifstream FStream;
    int64_t FSize = -1;
  };

  // The open file as libmpg123 reads it: through a large buffer.
  class TInput {
  public:
    explicit TInput(std::shared_ptr<TFile> File);
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;
    ptrdiff_t Read(unsigned char* Buffer, size_t Bytes);  // -1 on a read error
    int64_t Seek(int64_t Offset, int Whence);             // -1 before the start
    void SetPatches(std::vector<TPatch> Patches) { FPatches = std::move(Patches); }

  private:
    void ApplyPatches(int64_t From, unsigned char* Buffer, size_t Bytes) const;

    std::shared_ptr<TFile> FFile;
    std::vector<TPatch> FPatches;
    std::vector<unsigned char> FBuffer;
    int64_t FHeldFrom = 0;  // the file's bytes [FHeldFrom, FHeldFrom + FHeld) are in FBuffer
    size_t FHeld = 0;
    int64_t FPosition = 0;
  };

  // Opens the file. Throws EDecodeError when it cannot be opened or is no
  // regular file (a pipe or a device would block the reader or never end).
  explicit TMpg123Decoder(const std::string& FileName, TSeeking Seeking = TSeeking::Exact);
  // Another decoder of a file already open.
  explicit TMpg123Decoder(std::shared_ptr<TFile> File, TSeeking Seeking = TSeeking::Exact);
  ~TMpg123Decoder();
  TMpg123Decoder(const TMpg123Decoder&) = delete;
  TMpg123Decoder& operator=(const TMpg123Decoder&) = delete;

  const std::shared_ptr<TFile>& File() const { return FFile; }

  // Decodes the next frame into Frame; false at the end of the audio. A frame
  // may hold no samples (the encoder's delay, which gapless decoding drops).
  // Damage in the middle is passed over: the next frame of the stream is
  // found behind it, however far. A frame of another layer or sampling rate
  // than the first (a false sync in the damage) counts as damage. Throws
  // EDecodeError when decoding fails.
  bool NextFrame(TFrame& Frame);
  // The same without decoding: Frame tells all but its samples. A walk over
  // the file this way meets the very frames that decoding meets.
  bool SkipFrame(TFrame& Frame);

  // Of the audio decoded so far; 0 before the first frame.
  int32_t SampleRate() const { return FSampleRate; }
  // The number of samples the file plays, as libmpg123 knows or estimates it
  // before decoding; -1 when it cannot tell. Reads the file's first frames.
  int64_t Length();
  // Makes the next frame start at (or, fuzzily, near) Sample; returns the
  // sample it starts at as far as libmpg123 knows.
  int64_t SeekTo(int64_t Sample);
  // Makes frame Number the next one, decoding the WarmupFrames frames in
  // front of it first without handing them out (they refill the bit
  // reservoir and the filters); the first of those begins at WarmupOffset.
  // WarmupFrames is less than Number. Patches stand in for the file's
  // bytes they cover while the warm-up is read. Returns the sample the frame
  // starts at as far as libmpg123 knows.
  int64_t SeekToFrame(int64_t Number, int64_t WarmupFrames, int64_t WarmupOffset, std::vector<TPatch> Patches = {});

private:
  void Open(TSeeking Seeking);
  [[noreturn]] void Fail(const std::string& What) const;
  void ReadFormat();
  // Describes the frame just read; false when it belongs to no stream of
  // the first frame's kind.
  bool DescribeFrame(TFrame& Frame);

  std::shared_ptr<TFile> FFile;
  std::unique_ptr<TInput> FInput;
  mpg123_handle_struct* FHandle = nullptr;
  int32_t FSampleRate = 0;
  int FChannels = 0;
  int FLayer = 0;              // of the first frame; 0 before it
  int32_t FStreamRate = 0;     // of the first frame
  int64_t FExpectedNext = -1;  // where the frame behind the last one begins
};
