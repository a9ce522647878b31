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
//   would have. Without the call signals keep the program's disposition:
//   a kill may leave hidden files behind (unnamed ones vanish anyway), and
//   a batch being named holds those signals back until its names are all
//   given or all taken back.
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

// A piece by its samples.
struct TCutRequest : TPieceOptions {
  static constexpr int64_t ToEnd = INT64_MAX;

  int64_t Start = 0;    // first sample played
  int64_t End = ToEnd;  // one past the last; past the end of the audio means its end
  TCutLayout Layout = TCutLayout::SampleExact;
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
  int64_t TagsEnd() const;     // behind the ID3v2 tags at the start; 0 without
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
  int64_t Cut(const TCutRequest& Request, const std::string& TargetName);
  // Writes the piece into Target, an empty regular file open for writing
  // that the caller keeps open, and returns its size. The piece's header
  // frame is filled in last, so Target must seek: a program that writes to
  // a pipe cuts into a temporary file and copies that. Nothing is renamed
  // or synced, and Request's Mode has no say; ShownName names Target in
  // messages. Throws as Cut does, and 'Cannot create file "<ShownName>".
  // Not a regular file'; Target then holds part of the piece, or nothing.
  int64_t CutInto(const TCutRequest& Request, TFileHandle Target, const std::string& ShownName);
  // The same for whole frames, laid out as TCutLayout::FramesOnly lays out
  // the frames that hold a request's samples; the errors' positions are
  // frame numbers.
  int64_t CutFrames(const TFrameRange& Frames, const TPieceOptions& Options, const std::string& TargetName);

  // How many of the source's samples before the start ffmpeg plays in front
  // of the piece that Request asks for (see above): 0 for all pieces but a
  // sample-exact one that lies within one frame's samples, not from its
  // first one.
  int64_t FfmpegLeadIn(const TCutRequest& Request) const;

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
  // Name in the folder, but leaves it without its name. Returns its size.
  int64_t Add(const TCutRequest& Request, const std::string& Name);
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

// Installs the cleanup on signals that the manual's list of side effects
// describes, for SIGINT, SIGTERM, SIGHUP and SIGXFSZ (a file size limit),
// each where it is at its default action; more calls do nothing. POSIX
// only; elsewhere it does nothing.
void RemoveTempFilesOnSignals();

using TCutBatch = TMp3Source::TCutBatch;

}  // namespace trimbrook
