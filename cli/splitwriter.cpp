/*
 * Turns the jobs of a split into requests to one batch of the engine. Write first counts the names
 * already taken in the folder, then adds the jobs in order; Commit, called after it, has the batch
 * finish them together. When either fails, Outcome uses that count and what the batch could not
 * undo to end the message with the state of the folder.
 */
#include "splitwriter.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "filename.h"

using trimbrook::EInterrupted;
using trimbrook::NativePath;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;
using trimbrook::TTargetMode;
using trimbrook::Utf8Name;

namespace {

bool Exists(const std::string& Folder, const std::string& Name)
{
  // The link itself is looked at, so a symbolic link that leads nowhere still counts as a taken
  // name. The error code keeps a failed look from throwing.
  std::error_code Error;
  return std::filesystem::exists(std::filesystem::symlink_status(NativePath(Folder) / NativePath(Name), Error));
}

}  // namespace

std::string FirstTakenName(const std::string& Folder, const std::vector<TPieceJob>& Jobs)
{
  for (const auto& Job : Jobs)
    if (Exists(Folder, Job.Name))
      return Utf8Name(NativePath(Folder) / NativePath(Job.Name));
  return {};
}

TSplitWriter::TSplitWriter(TMp3Source& Source, const std::string& Folder, bool Overwrite)
    : FBatch(Source, Folder), FFolder(Folder), FOverwrite(Overwrite)
{
}

int64_t TSplitWriter::Write(const std::vector<TPieceJob>& Jobs, TProgress& Progress)
{
  // Counted before the first piece is added, so that Outcome can speak of the files that were
  // there even when the first Add fails.
  for (const auto& Job : Jobs)
    FReplacing += Exists(FFolder, Job.Name) ? 1 : 0;
  int64_t Bytes = 0;
  try {
    for (size_t i = 0; i < Jobs.size(); ++i) {
      const auto& Job = Jobs[i];
      // The number shown starts at 1, while the bytes are those of the pieces already done: the
      // third of five jobs reports 3, 5 and the sum of the first two.
      Progress.Writing(static_cast<int64_t>(i + 1), static_cast<int64_t>(Jobs.size()), Bytes);
      TCutRequest Request;
      Request.Start = Job.Start;
      Request.End = Job.End;
      Request.Mode = FOverwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting;
      Request.Id3v2Tag = Job.Tag;
      Request.Gain = Job.Gain;
      Bytes += FBatch.Add(Request, Job.Name, &FGainReports.emplace_back());
    }
  } catch (const std::exception& Error) {
    Progress.Finish();
    throw std::runtime_error(Error.what() + Outcome());
  }
  Progress.Finish();
  return Bytes;
}

void TSplitWriter::Commit()
{
  try {
    FBatch.Commit();
  } catch (const EInterrupted& Interrupted) {
    // Caught ahead of the general handler, which would drop the signal.
    throw EInterrupted(Interrupted.Signal(), Interrupted.what() + Outcome());
  } catch (const std::exception& Error) {
    throw std::runtime_error(Error.what() + Outcome());
  }
}

std::string TSplitWriter::Outcome() const
{
  // This must be asked first, because the sentences below all claim an unchanged folder.
  if (!FBatch.NotUndone().empty())
    return "; not everything could be put back: " + FBatch.NotUndone();
  if (FReplacing == 0)
    return "; nothing was written";
  if (FReplacing == 1)
    return "; nothing was written; the file that was there is as it was";
  return "; nothing was written; the " + std::to_string(FReplacing) + " files that were there are as they were";
}
