/*
 * Makes a path one folder at a time from the outermost inwards, noting those that this object
 * created. Each of these is also registered for cleanup by signal until RemoveEmpty takes over, at
 * destruction or when the constructor fails.
 */
#include "outputfolder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "filename.h"
#include "signalcleanup.h"

using trimbrook::NativePath;
using trimbrook::RegisterTempFolder;
using trimbrook::UnregisterTempFolder;
using trimbrook::Utf8Name;

namespace {

std::string CreateError(const std::filesystem::path& Folder, const std::string& Reason)
{
  return "Cannot create folder \"" + Utf8Name(Folder) + "\". " + Reason;
}

}  // namespace

TOutputFolder::TOutputFolder(const std::string& Path)
{
  std::filesystem::path Folder;
  try {
    for (const auto& Part : NativePath(Path)) {
      Folder /= Part;
      std::error_code Error;
      if (std::filesystem::create_directory(Folder, Error)) {
        FMade.push_back(Utf8Name(Folder));
        FCleanupSlots.push_back(RegisterTempFolder(FMade.back().c_str()));
      } else if (Error) {
        // create_directory returns false without an error for a folder that is already there,
        // which is not noted and so never removed.
        throw std::runtime_error(CreateError(Folder, Error.message()));
      } else if (!std::filesystem::is_directory(Folder, Error)) {
        throw std::runtime_error(CreateError(Folder, "A file of that name is in the way"));
      }
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the folders made so
    // far are removed here.
    RemoveEmpty();
    throw;
  }
}

TOutputFolder::~TOutputFolder()
{
  RemoveEmpty();
}

// The innermost first; a folder that is not empty stays, and so do those
// above it.
void TOutputFolder::RemoveEmpty()
{
  for (const int Slot : FCleanupSlots)
    UnregisterTempFolder(Slot);
  FCleanupSlots.clear();
  for (auto Made = FMade.rbegin(); Made != FMade.rend(); ++Made) {
    std::error_code Error;
    const auto Folder = NativePath(*Made);
    // remove would also delete a file or a link, so what now stands at the path must itself be a
    // folder.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(Folder, Error)) ||
        !std::filesystem::remove(Folder, Error))
      break;
  }
  FMade.clear();
}
