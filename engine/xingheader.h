// The Xing/Info header frame that encoders put before the audio: a frame
// of silence whose payload tells players the frame count, the byte count and
// a table of contents for seeking, optionally followed by a LAME extension
// with the encoder delay and padding. "Xing" marks a VBR file, "Info" a CBR
// one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "frameheader.h"

namespace trimbrook {

constexpr size_t XingTocSize = 100;
using TXingToc = std::array<uint8_t, XingTocSize>;

// The LAME extension behind the Xing fields, by the offset of each field from
// its start. Older muxers wrote header frames too short for the whole of it:
// the fields that lie inside the frame count, the others do not exist.
namespace LameField {
constexpr size_t Encoder = 0;        // 4 bytes: "LAME", "Lavc" or "Lavf"
constexpr size_t DelayPadding = 21;  // two 12-bit values in 3 bytes
constexpr size_t MusicLength = 28;   // 4 bytes, big-endian
constexpr size_t MusicCrc = 32;      // 2 bytes: CRC-16 of the audio frames
constexpr size_t TagCrc = 34;        // 2 bytes: CRC-16 of the header frame up to here
constexpr size_t Size = 36;
}  // namespace LameField

struct TLameExtension {
  size_t Offset = 0;                    // in the frame
  int32_t EncoderDelay = 0;             // samples the encoder put before the audio
  int32_t EncoderPadding = 0;           // samples it put after the audio
  std::optional<uint32_t> MusicLength;  // bytes: the header frame and the audio frames
  bool Whole = false;                   // all of it lies inside the frame
};

struct TXingHeader {
  bool IsInfo = false;                 // "Info" rather than "Xing"
  size_t MarkerOffset = 0;             // in the frame
  std::optional<uint32_t> FrameCount;  // audio frames behind the header frame
  std::optional<uint32_t> ByteCount;   // the header frame and the audio frames
  std::optional<TXingToc> Toc;
  std::optional<TLameExtension> Lame;
};

// Reads the header from the bytes of a first frame (as many as there are),
// or none when the frame carries neither marker where its side information
// ends. Fields that do not lie inside the frame are left out; a LAME
// extension counts when its delay and padding lie inside.
std::optional<TXingHeader> ReadXingHeader(std::span<const uint8_t> Frame, const TFrameHeader& Header);

// What a segment's header frame must say about the segment.
struct TXingUpdate {
  uint32_t FrameCount = 0;
  uint32_t ByteCount = 0;
  TXingToc Toc{};
  bool KeepEncoderDelay = false;    // the segment begins with the first audio frame
  bool KeepEncoderPadding = false;  // the segment ends with the last audio frame
  // Set, these are written instead of the source's values or 0.
  std::optional<int32_t> EncoderDelay;
  std::optional<int32_t> EncoderPadding;
  uint16_t MusicCrc = 0;  // LameTagCrc of the audio frames behind the header frame
};

// Rewrites the fields that Xing says are present, and the LAME extension's
// delay, padding, music length, music CRC and tag CRC, each where it lies
// inside the frame.
void PatchXingHeader(std::span<uint8_t> Frame, const TXingHeader& Xing, const TXingUpdate& Update);

// The largest encoder delay or padding the LAME extension can hold (12 bits).
constexpr int32_t MaxLameSamples = 4095;

// A header frame of Reference's stream (no CRC) for a file that has none:
// marker "Info" or "Xing", all four Xing fields and a LAME extension, the
// counts still zero, for PatchXingHeader to fill in. Its side information is
// all zero, so a decoder that plays it as audio hears one frame of silence.
std::vector<uint8_t> BuildXingHeaderFrame(const uint8_t* Reference, bool IsInfo);

// Collects where each frame of a segment begins, for the table of contents,
// in bounded memory: beyond a few thousand frames it keeps every second,
// fourth, ... frame, which is far finer than the table's 1/256 steps.
class TTocBuilder {
public:
  // Call for every audio frame in order, with its offset from the first
  // audio frame (players seek from there, behind the header frame).
  void AddFrame(int64_t Position);
  int64_t FrameCount() const { return FCount; }
  // Entry i: the position of the frame at i % of the playing time, in
  // 1/256 of ByteCount, the header's byte count.
  TXingToc Build(int64_t ByteCount) const;

private:
  static constexpr size_t Capacity = 4096;
  std::vector<int64_t> FPositions;  // of frames 0, FStride, 2 x FStride, ...
  int64_t FStride = 1;
  int64_t FCount = 0;
};

}  // namespace trimbrook
