// mp3cut.h: cutting pieces out of an MP3 file without re-encoding.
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
//   TCutBatch Tracks(Source, "tracks");      // many pieces in one folder, named together once all are on disk
//   Tracks.Add(First, "01.mp3");
//   Tracks.Add(Second, "02.mp3");
//   Tracks.Commit();                         // all have their names, or none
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
// One TMp3Source serves any number of cuts. The frame positions of a VBR
// file are found as far as a cut needs them and kept, so no frame is walked
// twice.
// A TMp3Source is used by one thread at a time.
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
#include <stdexcept>
#include <string>
#include <vector>

#include "filestream.h"  // EFileStreamError: a file could not be opened, read or written

// Whether a cut may replace a file that already has the target's name.
enum class TTargetMode { ReplaceExisting, KeepExisting };

// How a cut lays out its frames.
enum class TCutLayout {
  // A gapless decoder plays exactly the source's samples [Start, End)
  // (see samplecut.cpp).
  SampleExact,
  // The source's whole frames that hold the samples, and nothing else: the
  // first ones play silent or wrong where their bit reservoir lies before
  // the piece, and the ends lie up to a frame away from the positions.
  FramesOnly
};

// The target's name was taken and the request said KeepExisting.
class ETargetExists : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A SIGINT, SIGTERM or SIGHUP arrived while a batch was being named. The
// names given were taken back and the signal taken off the pending ones, so
// that the caller can say what happened before it ends the program as the
// signal would have (POSIX only).
class EInterrupted : public std::runtime_error {
public:
  explicit EInterrupted(int Signal);
  // The same signal, with a message of the caller's.
  EInterrupted(int Signal, const std::string& Message) : std::runtime_error(Message), FSignal(Signal) {}
  int Signal() const { return FSignal; }

private:
  int FSignal;
};

// The file holds no MPEG audio the engine can cut ('Stream read error: "<name>"
// holds no MPEG audio', or 'is cut short: ...'), or the request does not fit
// the file.
class EMP3Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TCutRequest {
  static constexpr int64_t ToEnd = INT64_MAX;

  int64_t Start = 0;      // first sample played
  int64_t End = ToEnd;    // one past the last; past the end of the audio means its end
  TCutLayout Layout = TCutLayout::SampleExact;
  TTargetMode Mode = TTargetMode::KeepExisting;
  // The source's ID3v2 tag(s) in front and its ID3v1 tag behind, byte for
  // byte but for the ID3v2 length frame (TLEN), which states the piece's
  // playing time (see id3v2length.h).
  bool IncludeTags = false;
  // When set, written in front of the audio instead of the source's ID3v2
  // tags (a tag made for the piece); the ID3v1 tag still follows IncludeTags.
  std::optional<std::vector<uint8_t>> Id3v2Tag;
};

struct TStreamLayout;
class TFrameIndex;
struct TCutSource;
class TPieceWriter;
class TMP3;
class TFolderHandle;
struct TPendingPiece;

class TMp3Source {
public:
  // Opens the file for reading and analyses it. Throws EFileStreamError
  // ('Cannot open file "<name>". <reason>', "Stream read error: <reason>")
  // and EMP3Error ("Stream read error: ..." when no MPEG audio is found).
  // The audio ends where its frames do: an APE tag or a Lyrics3v2 block
  // behind them, or a tail that holds no frames, is no part of it.
  explicit TMp3Source(const std::string& FileName);
  ~TMp3Source();
  TMp3Source(const TMp3Source&) = delete;
  TMp3Source& operator=(const TMp3Source&) = delete;

  const std::string& FileName() const { return FFileName; }
  bool IsVBR() const;
  int32_t SampleRate() const;
  int32_t Channels() const;             // of the first audio frame
  int32_t SamplesPerFrame() const;      // 1152, or 576 for MPEG-2 and 2.5
  int64_t SampleCount() const;          // samples a gapless decoder plays
  double Duration() const;              // SampleCount() / SampleRate(), in seconds
  // The sample nearest to a time in seconds (negative times give 0).
  int64_t SampleAt(double Seconds) const;

  int64_t SourceSize() const;
  int64_t AudioStart() const;           // the first frame: the header frame where there is one
  int32_t Id3v1Size() const;            // 128 with an ID3v1 tag, else 0
  // The layout found by the analysis: tags, header frame, frames, delay.
  const TStreamLayout& Layout() const { return *FLayout; }

  // Writes the piece Request asks for to TargetName and returns the bytes
  // written. Throws EMP3Error when the piece is empty or starts at or past
  // the end of the audio, ETargetExists ('File "<name>" already exists')
  // with KeepExisting, EFileStreamError when a file cannot be read, created
  // or written, its folder cannot be synced ('Cannot sync folder ...'), or
  // the source changed while it was being cut. On any failure no file is
  // left at TargetName, nor a temporary one beside it, and an existing file
  // of that name is as it was.
  int64_t Cut(const TCutRequest& Request, const std::string& TargetName);

  // How many of the source's samples before the start ffmpeg plays in front
  // of the piece that Request asks for (see above): 0 for all pieces but a
  // sample-exact one that lies within one frame's samples, not from its
  // first one.
  int64_t FfmpegLeadIn(const TCutRequest& Request) const;

private:
  friend class TMP3;
  friend class TCutBatch;
  using TLayoutWriter = std::function<void(TCutSource&, TPieceWriter&)>;
  // The layout that Request asks for, at the positions it gives; throws
  // EMP3Error for an empty piece or one that starts past the end.
  TLayoutWriter LayoutOf(const TCutRequest& Request) const;
  // Refuses a target that is the source itself, or whose name is taken
  // when the request says KeepExisting.
  void CheckTarget(const TCutRequest& Request, const std::string& TargetName) const;
  // Writes the piece into Target; returns its size.
  int64_t WriteInto(const TCutRequest& Request, TFileStream& Target, const TLayoutWriter& Layout);
  // A whole cut around its layout: the target checked, the piece written
  // into a file without the target's name, the source checked, and the
  // file put in place.
  int64_t WritePiece(const TCutRequest& Request, const std::string& TargetName, const TLayoutWriter& Layout);
  TFrameIndex* Frames();

  std::string FFileName;
  TFileStream FSource;
  std::unique_ptr<TStreamLayout> FLayout;
  std::unique_ptr<TFrameIndex> FFrames;  // made by the first cut that needs it
};

// Pieces of one source written as one, into one folder: each is cut
// complete into a file without its name, then Commit waits for the disk
// once for all of them and names them all in one step that can be taken
// back (foldernaming.h). Until Commit returns no piece has its name, and
// when it fails every name in the folder is as it was before.
//
// A piece waiting for its name holds an open file, up to half of what the
// process may have open (the batch raises its soft limit to the hard one);
// the pieces beyond wait closed under hidden names (".tb" and 8 hex
// digits), which SIGINT, SIGTERM and SIGHUP remove but a SIGKILL or a crash
// leaves behind. Pieces without a name at all vanish with the process.
class TCutBatch {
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
  int64_t Count() const { return static_cast<int64_t>(FPieces.size()); }
  // Checks the source, syncs all pieces and names them. Another run naming
  // pieces in the same folder at the same time (through a TCutBatch or a
  // Cut) is waited for, so its names and these are never mixed. Throws as
  // Cut does, ETargetExists before any name is given when a name that was
  // to be kept is taken by then, and EInterrupted (see there).
  void Commit();
  // After a failed Commit (which leaves the batch fit only to be dropped):
  // what could not be put back as it was, in words; empty when everything
  // was.
  const std::string& NotUndone() const { return FNotUndone; }

private:
  TMp3Source& FSource;
  std::unique_ptr<TFolderHandle> FFolder;
  std::vector<std::unique_ptr<TPendingPiece>> FPieces;
  size_t FOpenPieces = 0;
  std::string FNotUndone;
};

// Signals. The engine installs no signal handler by itself. A program calls
// RemoveTempFilesOnSignals() once, early in main(), to have SIGINT, SIGTERM,
// SIGHUP and SIGXFSZ (a file size limit) remove the hidden files (".tb" and
// 8 hex digits) of the cuts and batches under way, and then end the program
// as the signal would have; a batch being named then takes its names back
// and throws EInterrupted. Signals the program ignores or handles itself at
// that moment are left alone. Without the call every signal keeps the
// program's disposition: one that ends the program may leave hidden files
// behind (files without a name, on Linux, vanish anyway), and a batch being
// named holds these signals back until its names are all given or all taken
// back. POSIX only; elsewhere the call does nothing.
void RemoveTempFilesOnSignals();
