// DecodeLevels' two ways of decoding a file (audiolevels.h): from start to
// end on the calling thread, or in chunks on many threads, to the same
// envelope.
#pragma once

#include "audiolevels.h"
#include "mpg123decoder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

using TLevelProgress = std::function<void(const TLevelEnvelope&)>;

// Every frame of the file in turn, as DecodeLevels describes.
TLevelEnvelope DecodeWhole(TMpg123Decoder& Decoder, int64_t SamplesPerBin, const std::atomic<bool>* Cancel,
                           const TLevelProgress& Progress);

// The same envelope from Threads threads, each decoding one chunk of about
// FramesPerChunk frames at a time (0: a size chosen from the file's length;
// a file too short to share out is then decoded whole on the calling
// thread).
TLevelEnvelope DecodeInChunks(const std::shared_ptr<TMpg123Decoder::TFile>& File, int64_t SamplesPerBin, int Threads,
                              int64_t FramesPerChunk, const std::atomic<bool>* Cancel, const TLevelProgress& Progress,
                              TDecodeReport* Report);
