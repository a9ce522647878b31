// mp3cut.h: cutting pieces out of an MP3 file without re-encoding.
//
//   #include "mp3cut.h"
//   using namespace trimbrook;
//
//   TMp3Source Source("album.mp3");          // opens and analyses the file once
//   std::printf("%s, %.3f s\n", Source.IsVBR() ? "VBR" : "CBR", Source.Duration());
//
//   TCutRequest Piece;
//   Piece.Start = Source.SampleAt(12.345);   // the first sample the piece plays
//   Piece.End = Source.SampleAt(17.5);       // one past its last; TCutRequest::ToEnd: the end
//   Piece.IncludeTags = true;                // the source's ID3v2 and ID3v1 tags
//   Source.Cut(Piece, "piece.mp3");          // the file is complete, or absent and an exception says why
//
//   TCutRequest Rest;                        // from there to the end
//   Rest.Start = Piece.End;
//   TCutBatch Tracks(Source, "tracks");      // many pieces in one folder, named together once all are on disk
//   Tracks.Add(Piece, "01.mp3");
//   Tracks.Add(Rest, "02.mp3");
//   Tracks.Commit();                         // all have their names, or none
//
//   TCutRequest Faded = Piece;               // the same piece, 3 dB louder, faded in and out
//   Faded.Gain.Steps = StepsNearest(3.0);    // 2 steps of 1.5 dB
//   Faded.Gain.FadeIn = Source.SampleAt(1.0);
//   Faded.Gain.FadeOut = Source.SampleAt(2.5);
//   TGainReport Report;
//   Source.Cut(Faded, "faded.mp3", &Report); // Report.ClampedGranules: 0 unless the gain ran out of range
//
//   TFileGain Softer;                        // the whole file, 4.5 dB softer, in place
//   Softer.Steps = -3;
//   Source.GainFile(Softer, Source.FileName());
//
// Everything lives in the namespace trimbrook; what it throws is declared
// in mp3errors.h (included here): every error says in its what() what went
// wrong, and carries the file, the position or the system's error for a
// program that words its own messages.
//
// Positions are samples (per channel) of what a gapless decoder plays of the
// source: sample 0 is the first sample of music, behind the encoder's delay.
// A sample-exact piece (the default layout) then plays exactly the source's
// samples [Start, End) in ffmpeg, mpg123 and every player that honours the
// LAME header's delay and padding; pieces cut at the same positions join
// without a gap or an overlap.
//
// One exception, in ffmpeg (5.1): a piece that lies within what one frame
// of the source decodes to (so shorter than a frame, 1152 samples or 576 in
// MPEG-2 and 2.5) plays with that frame's samples before Start in front of
// it, up to 1151 of them. ffmpeg drops the delay from the piece's first
// frames and the padding from its last one, but when the frame that ends
// the delay also carries padding it forgets the rest of the delay. No
// header frame can avoid it: the piece's frames are the source's, so its
// start and end lie in one frame's samples, and that frame must come behind
// the priming frames. mpg123 plays such a piece exactly; FfmpegLeadIn says
// how many samples too many ffmpeg plays, and the cutter warns of them.
//
// What a cut does besides writing its piece:
// - It only reads the source, and fails, leaving no piece, when another
//   program changes the source meanwhile.
// - It writes the piece under a hidden name in the target's folder (under
//   none where Linux allows), forces it to the disk (fsync), gives it its
//   name in one step and forces the folder to the disk too: after a crash
//   the piece is there whole or not at all.
// - While it names pieces it holds a lock on the folder (flock): other runs
//   that name files there the same way wait for it.
// - It installs no signal handler. A program that wants its hidden files
//   (".tb" and 8 hex digits) removed when SIGINT, SIGTERM, SIGHUP or
//   SIGXFSZ ends it calls RemoveTempFilesOnSignals() early in main(); a
//   batch being named then takes its names back and Commit throws
//   EInterrupted, so the program can say so before it ends as the signal
//   would have (also when another of its threads received the signal).
//   Without the call signals keep the program's disposition:
//   a kill may leave hidden files behind (unnamed ones vanish anyway), and
//   a batch being named holds those signals back until its names are all
//   given or all taken back.
//
// Gain, without decoding or re-encoding. Each granule (576 samples) of a
// Layer III frame carries, for each channel, a global_gain of 0 to 255 that
// scales all it decodes to; one step more multiplies its samples by 2^(1/4),
// 1.505 dB (DecibelsPerStep). A gain adds its steps to every granule of every
// channel, in MPEG-1, 2 and 2.5, mono and stereo (mid/side and intensity
// stereo too); a frame with a CRC gets it anew. Decoded, a gain of N steps
// plays the source's samples times 2^(N/4), to the decoder's rounding. As
// with mp3gain, whose -g N gives the same audio frames byte for byte:
// - a granule at 0 stays at 0 (encoders mark silence so);
// - a value that would leave 0..255 stops at its end: the report counts
//   such granules as clamped (and those lowered to 0, which no later gain
//   raises again), and says the largest gain that would have clamped none;
// - the LAME header is left as it is, its "MP3 Gain" field and CRCs too.
// Frames whose side information does not read as an encoder writes it (a
// CRC that fails, values no frame can have) are copied unchanged and counted:
// changing them, and renewing their CRC, would make damage look sound.
//
// A cut piece with a gain (TCutRequest::Gain) has the layout, header frame
// and tags it has without one; the gain goes to its frames copied from the
// source, the priming frames in front of its start included, so the piece
// decodes to exactly the samples that the source with the same gain does.
// Fades work in whole granules and steps: a fade-in starts 40 steps (60 dB)
// down and rises, a fade-out falls to 40 steps down at the piece's last
// sample. Their resolution is the granule, 576 samples (13 ms at 44.1 kHz);
// a fade of 40 granules or more (0.52 s at 44.1 kHz) moves by at most a
// step, 1.5 dB, at each granule boundary, a shorter one by more.
//
// A whole file's gain (GainFile) keeps every byte of it but the global_gain
// fields and CRCs of its audio frames, and the ID3v2 tag if it is given one.
//
// One TMp3Source serves any number of cuts. The frame positions of a VBR
// file are found as far as a cut needs them and kept, so no frame is walked
// twice. A TMp3Source is used by one thread at a time.
//
// File names are UTF-8 (on POSIX systems: the name's bytes, whatever they
// are); filename.h turns them into the system's. On Windows no one may
// write, rename or delete a source while a TMp3Source has it open, so a
// cut never finds it changed; there are no signals to clean up after, and
// every piece of a batch waits for its name open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mp3errors.h"

namespace trimbrook {

// Whether a cut may replace a file that already has the target's name.
enum class TTargetMode { ReplaceExisting, KeepExisting };

// The system's handle of an open file: a file descriptor on POSIX systems,
// a HANDLE on Windows.
#ifdef _WIN32
using TFileHandle = void*;
#else
using TFileHandle = int;
#endif

// The frame in front of the audio that tells players about the stream.
enum class THeaderFrameKind {
  None,
  Xing,  // a Xing header: a VBR stream
  Info,  // the same header, marked "Info": a CBR stream
  Vbri   // a VBRI header: a VBR stream
};

// What the analysis found besides what a cut needs, for a program that
// reports on a file. Offsets are bytes from the start of the file.
struct TStreamFacts {
  // Where the audio frames end: in front of an APE tag, a Lyrics3v2 block,
  // the ID3v1 tag or a tail that holds no frames; else the end of the file.
  int64_t AudioEnd = 0;
  int64_t FrameCount = 0;  // audio frames, the header frame not counted
  THeaderFrameKind HeaderFrame = THeaderFrameKind::None;
  // The LAME extension of a Xing or Info header: the samples the encoder put
  // in front of the audio and behind it, and the encoder's name and version
  // ("LAME3.100", "Lavc59.37"). None, and empty, without one.
  std::optional<int32_t> EncoderDelay, EncoderPadding;
  std::string Encoder;
  // The major version (2, 3 or 4) of the first ID3v2 tag at the start, 0
  // without one; TagsEnd() is the size of all the tags there.
  int32_t Id3v2Version = 0;
};

// How a cut lays out its frames.
enum class TCutLayout {
  // A gapless decoder plays exactly the source's samples [Start, End).
  SampleExact,
  // The source's whole frames that hold the samples, and nothing else: the
  // first ones play silent or wrong where their bit reservoir lies before
  // the piece, and the ends lie up to a frame away from the positions.
  FramesOnly
};

// What a piece carries besides its audio, and what becomes of a file that
// has its name.
struct TPieceOptions {
  TTargetMode Mode = TTargetMode::KeepExisting;
  // The source's ID3v2 tag(s) in front and its ID3v1 tag behind, byte for
  // byte but for the ID3v2 length frame (TLEN), which states the piece's
  // playing time.
  bool IncludeTags = false;
  // When set, written in front of the audio instead of the source's ID3v2
  // tags (a tag made for the piece); the ID3v1 tag still follows IncludeTags.
  std::optional<std::vector<uint8_t>> Id3v2Tag;
};

// One step of global_gain in decibels: 20 log10(2^(1/4)).
constexpr double DecibelsPerStep = 1.5051499783199060;
// The whole number of steps nearest to a change of Decibels.
int32_t StepsNearest(double Decibels);

// A change of loudness for the frames of a piece.
struct TGainChange {
  int32_t Steps = 0;    // added to every granule's global_gain; below 0 softer
  int64_t FadeIn = 0;   // samples at the piece's start that rise from 60 dB down; 0: none
  int64_t FadeOut = 0;  // samples at its end that fall to 60 dB down; 0: none
  bool Changes() const { return Steps != 0 || FadeIn > 0 || FadeOut > 0; }
};

// The global_gain values of a stretch of frames.
struct TGainRange {
  int64_t Granules = 0;        // values read: granules times channels
  int64_t SilentGranules = 0;  // of them at 0, which no gain changes
  int32_t MinGain = 0;         // of the others; both 0 when there are none
  int32_t MaxGain = 0;
  int64_t UnreadableFrames = 0;  // frames whose side information does not read
  // Steps a gain can go up, or down, before a granule is clamped.
  int32_t HeadroomUp() const { return 255 - MaxGain; }
  int32_t HeadroomDown() const { return MinGain > 0 ? MinGain - 1 : 0; }
};

// What a gain did.
struct TGainReport {
  TGainRange Before;            // the values of the frames it went through, before the change
  int64_t ClampedGranules = 0;  // granules whose value stopped at 0 or 255
  // The largest gain in the direction of Steps that would have clamped
  // nothing: HeadroomUp() for a gain up, -HeadroomDown() for one down.
  int32_t LargestUnclamped(int32_t Steps) const { return Steps >= 0 ? Before.HeadroomUp() : -Before.HeadroomDown(); }
};

// A gain for a whole file (TMp3Source::GainFile).
struct TFileGain {
  int32_t Steps = 0;
  TTargetMode Mode = TTargetMode::KeepExisting;  // for a target other than the source
  // When set, written instead of the source's first ID3v2 tag (in front of
  // everything else where it has none); any tags behind it stay.
  std::optional<std::vector<uint8_t>> Id3v2Tag;
  // When set, called once the frames are written, with what the gain did:
  // the tag it returns takes Id3v2Tag's place (so a tag can count the
  // granules the gain clamped). One of Id3v2Tag's length is written over it;
  // one of another length costs the file written once more.
  std::function<std::vector<uint8_t>(const TGainReport&)> Id3v2TagAfter;
};

// A piece by its samples.
struct TCutRequest : TPieceOptions {
  static constexpr int64_t ToEnd = INT64_MAX;

  int64_t Start = 0;    // first sample played
  int64_t End = ToEnd;  // one past the last; past the end of the audio means its end
  TCutLayout Layout = TCutLayout::SampleExact;
  TGainChange Gain;  // none by default
};

// A piece by its frames, for a program that counts in frames: the source's
// audio frames First to Last, both included, numbered from 0 behind the
// header frame.
struct TFrameRange {
  int64_t First = 0;
  int64_t Last = 0;  // past the last frame means the last
};

class TMp3Source {
public:
  // Opens the file for reading and analyses it. Throws EFileStreamError
  // ('Cannot open file "<name>". <reason>', "Stream read error: <reason>")
  // and EMP3Error NoAudio ('Stream read error: "<name>" holds no MPEG
  // audio', or why not: empty, cut short). The audio ends where its frames
  // do: an APE tag or a Lyrics3v2 block behind them, or a tail that holds no
  // frames, is no part of it.
  explicit TMp3Source(const std::string& FileName);
  // Analyses the open file File, read from its start, for a source without
  // a name (standard input copied into an unnamed temporary file, say). The
  // source takes File over and closes it, also when it throws (as above,
  // and 'Cannot open file "<ShownName>". Not a regular file' for a pipe or
  // a device: the analysis seeks). ShownName is what messages and
  // FileName() call it. A cut still fails when the file's bytes change.
  TMp3Source(TFileHandle File, const std::string& ShownName);
  ~TMp3Source();
  TMp3Source(const TMp3Source&) = delete;
  TMp3Source& operator=(const TMp3Source&) = delete;

  const std::string& FileName() const;
  // A Xing or VBRI header frame, or frames of different bitrates, mark a
  // VBR file; "Info" or none, with frames of one bitrate, a CBR one.
  bool IsVBR() const;
  int32_t SampleRate() const;
  int32_t Channels() const;         // of the first audio frame
  int32_t SamplesPerFrame() const;  // 1152, or 576 for MPEG-2 and 2.5
  int64_t SampleCount() const;      // samples a gapless decoder plays
  double Duration() const;          // SampleCount() / SampleRate(), in seconds
  // The sample nearest to a time in seconds (negative times give 0).
  int64_t SampleAt(double Seconds) const;

  int64_t SourceSize() const;
  int64_t TagsEnd() const;  // behind the ID3v2 tags at the start; 0 without
  // Those tags, byte for byte (TagsEnd() bytes); throws EFileStreamError
  // when they cannot be read.
  std::vector<uint8_t> Id3v2Tags();
  int64_t AudioStart() const;  // the first frame: the header frame where there is one
  int32_t Id3v1Size() const;   // 128 with an ID3v1 tag, else 0
  // Reads what the header frame and the ID3v2 tag say; throws
  // EFileStreamError when the file cannot be read.
  TStreamFacts Facts();
  // The length in bytes of the frame whose header is at Offset. Throws
  // EFileStreamError ("Stream read error") past the end of the file and
  // EMP3Error NoFrameHeader where no valid frame header is.
  int32_t FrameLengthAt(int64_t Offset);

  // Writes the piece Request asks for to TargetName and returns the bytes
  // written. Throws EMP3Error EmptyPiece, StartPastEnd or FramesRunOut when
  // there is nothing to cut there, TargetIsSource for the source itself
  // (also by another name), ETargetExists ('File "<name>" already exists')
  // with KeepExisting, and EFileStreamError when a file cannot be read,
  // created or written, its folder cannot be synced ('Cannot sync folder
  // ...'), or the source changed while it was being cut. On any failure no
  // file is left at TargetName, nor a temporary one beside it, and an
  // existing file of that name is as it was. A target that is a symbolic
  // link stands for the file it names; only a regular file is replaced.
  // Where Report is given, it receives what the request's gain did.
  int64_t Cut(const TCutRequest& Request, const std::string& TargetName, TGainReport* Report = nullptr);
  // Writes the piece into Target, an empty regular file open for writing
  // that the caller keeps open, and returns its size. The piece's header
  // frame is filled in last, so Target must seek: a program that writes to
  // a pipe cuts into a temporary file and copies that. Nothing is renamed
  // or synced, and Request's Mode has no say; ShownName names Target in
  // messages. Throws as Cut does, and 'Cannot create file "<ShownName>".
  // Not a regular file'; Target then holds part of the piece, or nothing.
  // Report as for Cut.
  int64_t CutInto(const TCutRequest& Request, TFileHandle Target, const std::string& ShownName,
                  TGainReport* Report = nullptr);
  // The same for whole frames, laid out as TCutLayout::FramesOnly lays out
  // the frames that hold a request's samples; the errors' positions are
  // frame numbers.
  int64_t CutFrames(const TFrameRange& Frames, const TPieceOptions& Options, const std::string& TargetName);

  // How many of the source's samples before the start ffmpeg plays in front
  // of the piece that Request asks for (see above): 0 for all pieces but a
  // sample-exact one that lies within one frame's samples, not from its
  // first one.
  int64_t FfmpegLeadIn(const TCutRequest& Request) const;

  // Where the audio frames that hold the samples [Start, End) lie in the
  // source: the offset of the first one, and where the last one ends (where
  // the frame behind it begins), as ID3v2 chapter frames (CHAP) point at
  // the frames of a chapter. An End at or past SampleCount() ends with the
  // last frame.
  struct TByteSpan {
    int64_t Begin = 0, End = 0;
  };
  TByteSpan FramesHolding(int64_t Start, int64_t End);

  // Writes a copy of the source with Id3v2Tag (a complete tag, padding and
  // all; empty: none) in front instead of its leading ID3v2 tags: every
  // byte behind those, the audio and whatever follows it, is the source's.
  // Returns the bytes written. Throws as Cut does, TargetIsSource for the
  // source itself; on any failure nothing is left, as there.
  int64_t CopyWithTag(const std::vector<uint8_t>& Id3v2Tag, const std::string& TargetName, TTargetMode Mode);
  // The same copy in the source's place, in one step: afterwards the name
  // holds the copy (with the source's permission bits), or, on any failure,
  // the source as it was. This TMp3Source still reads the file it opened,
  // whose cuts then fail as for a changed source; on Windows, where no one
  // may replace a file that is open, it closes the source first and serves
  // nothing more. A source without a name has no place to replace:
  // 'Cannot create file "<ShownName>". ...'.
  int64_t ReplaceTag(const std::vector<uint8_t>& Id3v2Tag);

  // Writes the whole source with Request's gain to TargetName, which may be
  // the source itself (by its name, or another that leads to it): the new
  // file is written complete beside it, then takes its place with the
  // source's permission bits, and on any failure the source is as it was.
  // This TMp3Source goes on reading the file it opened, no longer under
  // that name; open the new one for more. Throws as Cut does. On Windows no
  // one may replace a file a TMp3Source has open, this one included: there
  // a gain in place fails ('Cannot create file ...'), the source as it was.
  TGainReport GainFile(const TFileGain& Request, const std::string& TargetName);
  // The global_gain values of all audio frames (reads them all).
  TGainRange GainRange();

  class TCutBatch;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Pieces of one source written as one, into one folder: each is cut
// complete into a file without its name, then Commit makes them all
// durable and names them all in one step that can be taken back. Until
// Commit returns no piece has its name, and when it fails every name in
// the folder is as it was before.
//
// A piece waiting for its name holds an open file, up to half of what the
// process may have open (the batch raises its soft limit to the hard one);
// the pieces beyond wait closed under hidden names (".tb" and 8 hex
// digits). Pieces without a name at all vanish with the process.
class TMp3Source::TCutBatch {
public:
  // The pieces go into Folder, which must exist. Throws
  // 'Cannot create file "<Folder>". <reason>' when it cannot be opened.
  TCutBatch(TMp3Source& Source, const std::string& Folder);
  // Pieces not committed are dropped.
  ~TCutBatch();
  TCutBatch(const TCutBatch&) = delete;
  TCutBatch& operator=(const TCutBatch&) = delete;

  // Writes the piece, as TMp3Source::Cut does, into a file that is to be
  // Name in the folder, but leaves it without its name. Returns its size;
  // Report, where given, receives what the request's gain did. Name may lie
  // in subfolders of the folder ("Artist/Album/01.mp3"), which must exist;
  // they are synced with it.
  int64_t Add(const TCutRequest& Request, const std::string& Name, TGainReport* Report = nullptr);
  int64_t Count() const;
  // Checks the source, syncs all pieces and names them. Another run naming
  // pieces in the same folder at the same time (through a TCutBatch or a
  // Cut) is waited for, so its names and these are never mixed. Throws as
  // Cut does, ETargetExists before any name is given when a name that was
  // to be kept is taken by then, and EInterrupted (see there).
  void Commit();
  // After a failed Commit (which leaves the batch fit only to be dropped):
  // what could not be put back as it was, in words; empty when everything
  // was.
  const std::string& NotUndone() const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// A small file of the program's own (a playlist, a cue sheet) written as a
// piece is: its bytes go to a file without the target's name, which only
// Commit gives it, once they are on the disk. A failure, a crash or a kill
// leaves nothing behind, and an existing file of that name as it was.
class TWholeFile {
public:
  // Writes Bytes into the file. Throws EFileStreamError ('Cannot create
  // file "<TargetName>". <reason>', "Stream write error ...").
  TWholeFile(const std::string& TargetName, const std::vector<uint8_t>& Bytes);
  // Removes the file unless Commit gave it its name.
  ~TWholeFile();
  TWholeFile(const TWholeFile&) = delete;
  TWholeFile& operator=(const TWholeFile&) = delete;

  // Gives the file its name. With KeepExisting a name that is taken is
  // kept: false, and the file is dropped. Throws as Cut does.
  bool Commit(TTargetMode Mode);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Installs the cleanup on signals that the manual's list of side effects
// describes, for SIGINT, SIGTERM, SIGHUP and SIGXFSZ (a file size limit),
// each where it is at its default action; more calls do nothing. POSIX
// only; elsewhere it does nothing.
void RemoveTempFilesOnSignals();

using TCutBatch = TMp3Source::TCutBatch;

}  // namespace trimbrook
