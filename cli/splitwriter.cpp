#include "splitwriter.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// The pieces of a batch wait for the disk once and take their names
// together, which spares a split most of its waiting; a batch holds two
// files open a piece, so a split into thousands commits every few dozen.
constexpr int64_t PiecesPerBatch = 32;

bool Exists(const std::string& FileName)
{
  std::error_code Error;
  return std::filesystem::exists(std::filesystem::symlink_status(FileName, Error));
}

// Removes the pieces written so far and says what became of them.
std::string Undo(const std::vector<std::string>& Written)
{
  size_t Left = 0;
  for (const auto& FileName : Written) {
    std::error_code Error;
    if (!std::filesystem::remove(FileName, Error))
      ++Left;
  }
  std::string Note = "; removed the " + std::to_string(Written.size() - Left) + " piece(s) this run had written";
  if (Left > 0)
    Note += ", " + std::to_string(Left) + " could not be removed";
  return Note;
}

} // namespace

std::string FirstTakenName(const std::vector<TPieceJob>& Jobs)
{
  for (const auto& Job : Jobs)
    if (Exists(Job.FileName))
      return Job.FileName;
  return {};
}

int64_t WritePieces(TMp3Source& Source, const std::vector<TPieceJob>& Jobs, bool Overwrite, TProgress& Progress)
{
  std::vector<std::string> Written;  // named by this run, under names that were free
  std::vector<std::string> Pending;  // of those, the ones still in the batch
  int64_t Bytes = 0;
  TCutBatch Batch(Source);
  try {
    for (size_t i = 0; i < Jobs.size(); ++i) {
      const auto& Job = Jobs[i];
      Progress.Writing(static_cast<int64_t>(i + 1), static_cast<int64_t>(Jobs.size()), Bytes);
      TCutRequest Request;
      Request.Start = Job.Start;
      Request.End = Job.End;
      Request.Mode = Overwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting;
      Request.Id3v2Tag = Job.Tag;
      if (!Exists(Job.FileName))
        Pending.push_back(Job.FileName);
      Bytes += Batch.Add(Request, Job.FileName);
      if (Batch.Count() == PiecesPerBatch || i + 1 == Jobs.size()) {
        Batch.Commit();
        Written.insert(Written.end(), Pending.begin(), Pending.end());
        Pending.clear();
      }
    }
  } catch (const std::exception& Error) {
    Progress.Finish();
    throw std::runtime_error(std::string(Error.what()) + Undo(Written));
  }
  Progress.Finish();
  return Bytes;
}
