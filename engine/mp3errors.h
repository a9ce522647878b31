// mp3errors.h: what the engine (mp3cut.h) throws. Every error's what() is a
// whole sentence a user can be shown as it is; its fields say what went
// wrong, for a program that words its own messages:
//
//   try {
//     Source.Cut(Piece, "piece.mp3");
//   } catch (const trimbrook::EFileStreamError& Error) {
//     if (Error.SystemError() == std::errc::no_space_on_device)
//       AskForSpace(Error.FileName());
//     else
//       Show(Error.what());  // 'Stream write error: Input/output error (writing "piece.mp3")'
//   }
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

namespace trimbrook {

// A file could not be opened, created, read, written or put on the disk, or
// the source changed while it was being cut.
class EFileStreamError : public std::runtime_error {
public:
  enum class TKind {
    Open,        // 'Cannot open file "<name>". <reason>'
    Create,      // 'Cannot create file "<name>". <reason>'
    Read,        // 'Stream read error: <reason> (reading "<name>")', or '"<name>" ends
                 // unexpectedly at byte <Offset>' behind the colon
    Write,       // 'Stream write error: <reason> (writing "<name>")', or '(writing "<name>"
                 // to the disk)' when its bytes could not be made durable
    SyncFolder,  // 'Cannot sync folder "<name>". <reason>'
    Changed      // '"<name>" changed while it was being cut'
  };

  EFileStreamError(TKind Kind, std::string FileName, const std::string& Message, std::error_code SystemError = {},
                   int64_t Offset = -1)
      : std::runtime_error(Message), FKind(Kind), FFileName(std::move(FileName)), FSystemError(SystemError),
        FOffset(Offset)
  {
  }

  TKind Kind() const { return FKind; }
  // The file as the program named it; for a piece not yet under its name,
  // the name it is to have.
  const std::string& FileName() const { return FFileName; }
  // The system's error behind it; none where the engine found the fault
  // itself (a folder where a file should be, a file shorter than it was).
  std::error_code SystemError() const { return FSystemError; }
  // For a file that ends where more bytes were expected: where it ends; -1
  // otherwise.
  int64_t Offset() const { return FOffset; }

private:
  TKind FKind;
  std::string FFileName;
  std::error_code FSystemError;
  int64_t FOffset;
};

// The file holds no MPEG audio the engine can cut, or a request does not fit
// the file.
class EMP3Error : public std::runtime_error {
public:
  enum class TKind {
    NoAudio,         // 'Stream read error: "<name>" holds no MPEG audio', '... is empty',
                     // '... is cut short: it ends at byte <n>, inside its ID3v2 tag (of <m> bytes)'
                     // or '... its audio ends at byte <n>, inside its first frame'
    NoFrameHeader,   // no valid frame header at byte Position
    EmptyPiece,      // the request's end does not lie behind its start
    StartPastEnd,    // the piece's start, sample Position, lies at or past the end of the audio
    FramesRunOut,    // no frame follows the piece's start, Position (a sample; a frame number for
                     // TMp3Source::CutFrames), although the audio should go on: it is damaged
    TargetIsSource,  // 'Cannot create file "<target>". It is the file being cut'; FileName is the target
    Unsupported      // no header frame or reservoir frame can be made for the stream
  };

  EMP3Error(TKind Kind, std::string FileName, const std::string& Message, int64_t Position = -1)
      : std::runtime_error(Message), FKind(Kind), FFileName(std::move(FileName)), FPosition(Position)
  {
  }

  TKind Kind() const { return FKind; }
  // The source; for TargetIsSource the target as the program named it.
  const std::string& FileName() const { return FFileName; }
  // Where, as the kind says; -1 for the others.
  int64_t Position() const { return FPosition; }

private:
  TKind FKind;
  std::string FFileName;
  int64_t FPosition;
};

// The target's name was taken and the request said KeepExisting:
// 'File "<name>" already exists'.
class ETargetExists : public std::runtime_error {
public:
  explicit ETargetExists(const std::string& FileName)
      : ETargetExists(FileName, "File \"" + FileName + "\" already exists")
  {
  }
  // The same, with a message of the caller's.
  ETargetExists(std::string FileName, const std::string& Message)
      : std::runtime_error(Message), FFileName(std::move(FileName))
  {
  }
  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
};

// A SIGINT, SIGTERM or SIGHUP arrived while a batch was being named, in a
// program that called RemoveTempFilesOnSignals:
// 'Interrupted by SIGINT while the pieces were being named'. The names
// given were taken back and the signal taken off the pending ones, so that
// the caller can say what happened before it ends the program as the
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

}  // namespace trimbrook
