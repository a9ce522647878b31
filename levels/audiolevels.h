// How loud an MP3 file is over its length, and where it is silent.
//
//   TLevelEnvelope Levels = DecodeLevels("album.mp3", 441);       // 10 ms bins at 44.1 kHz
//   for (const TSilence& Gap : FindSilences(Levels, -50.0, 1.0))  // at least 1 s below -50 dBFS
//     std::printf("%.2f s to %.2f s\n", double(Gap.Start) / Levels.SampleRate, double(Gap.End) / Levels.SampleRate);
//
// Standard C++ and libmpg123 only. Sample positions count what a gapless
// decoder plays, as TMp3Source (engine/mp3cut.h) does: sample 0 is the first
// sample of music, behind the encoder's delay.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A stretch of the file where decoding found damage instead of frames, and
// went on behind it: samples [Start, End) of the envelope, whose bins there
// peak at 0. In a CBR stream the damage lasts as long as the frames its bytes
// took the place of, so everything behind it keeps its time; a VBR stream's
// time counts its frames, and those lost are not known, so there the damage
// takes no time (End == Start). TMp3Source (engine/mp3cut.h) times the
// file's frames alike, though a false frame in the damage may cost the
// decoding a few more real ones behind it than the cutter.
struct TDamage {
  int64_t Start = 0;
  int64_t End = 0;
};

struct TLevelEnvelope {
  int32_t SampleRate = 0;
  int64_t SamplesPerBin = 0;
  int64_t SampleCount = 0;  // samples decoded (the whole file once finished)
  std::vector<float>
      Peak;  // per bin of SamplesPerBin samples: the largest |sample| over all channels, 0..1 of full scale
  std::vector<TDamage> Damage;  // in order
};

// Decodes the file with libmpg123 in gapless mode, so sample 0 is the first sample a gapless decoder plays: the
// numbering of TMp3Source (engine/mp3cut.h). Progress, if given, is called every so often with the envelope so far;
// when *Cancel becomes true the decoding stops at once and what was decoded is returned. Throws std::runtime_error with
// a clear message when the file cannot be decoded.
//
// The decoding uses every core the process may run on: the file is cut
// into chunks of a few thousand frames, each decoded by a thread of its
// own, and the envelope is exactly the one a single decoder from start to
// end gives, peak for peak, to the last bit (see chunkeddecoding.cpp).
// Behind damage the file is no longer shared out: the thread that met the
// damage decodes on to the end (chunkplan.h says why). TLevelCache
// (levelcache.h) keeps the envelopes between runs.
//
// Progress is called on the calling thread about ten times a second of
// decoding and once more at the end; the envelope it gets grows from the
// start of the file on, its last bin may still be filling. Damage in the
// middle (garbage, a stretch of zeros) is passed over and listed in Damage;
// a decoding error after some audio (a file cut short) ends the envelope
// there instead of throwing.
TLevelEnvelope DecodeLevels(const std::string& FileName, int64_t SamplesPerBin,
                            const std::atomic<bool>* Cancel = nullptr,
                            const std::function<void(const TLevelEnvelope&)>& Progress = {});

// What DecodeLevels made of a file: how many chunks it decoded on their
// own and took as they were, and whether a chunk's start did not agree with
// the chunk before it, which was then decoded again up to the end (see
// chunkeddecoding.cpp). All 0 for a file decoded whole.
struct TDecodeReport {
  int64_t Chunks = 0;
  int64_t Joined = 0;
  bool DecodedAgain = false;
};

// How DecodeLevels shares out its work. The envelope is the same whatever
// they say; the defaults suit every file.
struct TDecodeOptions {
  // Threads that decode at once: 1 decodes the file from start to end on
  // the calling thread; 0, as many as the process may run at once.
  int Threads = 0;
  // Frames in one chunk of the file, at least 64; 0: chosen from the
  // file's length and the threads.
  int64_t FramesPerChunk = 0;
  // Filled in, when given, once the decoding is done.
  TDecodeReport* Report = nullptr;
};
TLevelEnvelope DecodeLevels(const std::string& FileName, int64_t SamplesPerBin, const TDecodeOptions& Options,
                            const std::atomic<bool>* Cancel = nullptr,
                            const std::function<void(const TLevelEnvelope&)>& Progress = {});

struct TSilence {
  int64_t Start = 0;
  int64_t End = 0;
};  // samples [Start, End)

// The stretches of at least MinSeconds whose every bin peaks below ThresholdDbfs (e.g. -50.0).
// Each silence starts and ends at bin boundaries; the last one may end at
// SampleCount, inside a bin. A bin that holds damage is no silence: what
// the damage took the place of is not known.
std::vector<TSilence> FindSilences(const TLevelEnvelope& Levels, double ThresholdDbfs, double MinSeconds);

// A quick first look at the file, in a few tens of milliseconds for an hour:
// Stretches short stretches (a frame or two each) decoded at evenly spread
// places, one in the middle of each of Stretches equal bins over the file's
// length. Each bin's peak is that of its stretch, so a bin shows how loud the
// file is at one moment inside it, not the loudest moment: loud and silent
// stretches longer than a bin show as such, short peaks between the sampled
// moments do not. The places are found by libmpg123's fuzzy seeking: a jump
// to the point of the Xing/Info table before the place (or to a byte offset
// from the bitrate where there is no table), then a walk over the frames to
// it without decoding them, so on a VBR file a stretch may lie a little away
// from its bin's middle. Each place is decoded with the few frames before it
// that refill the bit reservoir (libmpg123's default), or quiet stretches,
// whose small frames borrow from far back, would read as silence.
// SampleCount is libmpg123's estimate of the file's length. Cancel and
// errors as in DecodeLevels.
TLevelEnvelope SketchLevels(const std::string& FileName, int Stretches, const std::atomic<bool>* Cancel = nullptr);
