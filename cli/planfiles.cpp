#include "planfiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cuewriter.h"
#include "filename.h"
#include "printable.h"
#include "tracklistwriter.h"

using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

// The source as the sheet is to find it: from the sheet's folder, as
// players look for it, where it lies in that folder, below it, or beside
// it; else by its whole path.
std::string SourceSeenFrom(const std::string& Sheet, const std::string& Source)
{
  std::error_code Error;
  const auto Folder = std::filesystem::absolute(NativePath(Sheet), Error).parent_path();
  const auto Whole = std::filesystem::absolute(NativePath(Source), Error).lexically_normal();
  const auto Relative = Whole.lexically_relative(Folder);
  if (Error)
    return Source;
  if (Relative.empty() || std::count(Relative.begin(), Relative.end(), "..") > 1)
    return Utf8Name(Whole);
  return Utf8Name(Relative);
}

void Warn(const std::string& File, const std::vector<std::string>& Notes)
{
  for (const auto& Note : Notes)
    std::fprintf(stderr, "trimbrook-cut: warning: %s: %s\n", Printable(File).c_str(), Printable(Note).c_str());
}

}  // namespace

void AddPlanFiles(TSideFiles& Files, const TSplitPlan& Plan, const TPlanArgs& Args, const TSourceClock& Clock)
{
  if (!Args.CueOut.empty()) {
    const TCueText Cue = CueSheetText(Plan, SourceSeenFrom(Args.CueOut, Args.File), Clock);
    Warn(Args.CueOut, Cue.Notes);
    Files.Add(Args.CueOut, Cue.Text, "choose another --cue-out");
  }
  if (!Args.TracksOut.empty()) {
    const TListText List = TrackListText(Plan, Clock);
    Warn(Args.TracksOut, List.Notes);
    Files.Add(Args.TracksOut, List.Text, "choose another --tracks-out");
  }
}
