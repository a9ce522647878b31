#include "splitwriter.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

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
  std::vector<std::string> Written;  // under names that were free
  int64_t Bytes = 0;
  for (size_t i = 0; i < Jobs.size(); ++i) {
    const auto& Job = Jobs[i];
    Progress.Writing(static_cast<int64_t>(i + 1), static_cast<int64_t>(Jobs.size()), Bytes);
    TCutRequest Request;
    Request.Start = Job.Start;
    Request.End = Job.End;
    Request.Mode = Overwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting;
    Request.Id3v2Tag = Job.Tag;
    const bool WasFree = !Exists(Job.FileName);
    try {
      Bytes += Source.Cut(Request, Job.FileName);
    } catch (const std::exception& Error) {
      Progress.Finish();
      throw std::runtime_error(std::string(Error.what()) + Undo(Written));
    }
    if (WasFree)
      Written.push_back(Job.FileName);
  }
  Progress.Finish();
  return Bytes;
}
