/*
 * Derives the folders from the pieces' names, checks them, then holds one TOutputFolder for --out
 * and one for each folder inside it. Since each of those notes just the folders it created itself,
 * a parent belongs to an earlier entry than its children, and removal has to run from the back.
 */
#include "piecefolders.h"

#include <filesystem>
#include <set>
#include <stdexcept>

#include "filename.h"

using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

// The folders inside Out that the names lie in, each with those above it.
std::set<std::filesystem::path> FoldersOf(const std::vector<std::string>& Names)
{
  // "A/B/01.mp3" gives "A/B" and "A"; a folder shared by several names is held once.
  std::set<std::filesystem::path> Folders;
  for (const auto& Name : Names)
    for (auto Folder = NativePath(Name).parent_path(); !Folder.empty(); Folder = Folder.parent_path())
      Folders.insert(Folder);
  return Folders;
}

}  // namespace

void CheckPieceFolders(const std::string& Out, const std::vector<std::string>& Names)
{
  for (const auto& Folder : FoldersOf(Names)) {
    const auto Path = NativePath(Out) / Folder;
    std::error_code Error;
    // symlink_status looks at the link itself; status would follow it and report its target.
    const auto Status = std::filesystem::symlink_status(Path, Error);
    if (std::filesystem::is_symlink(Status))
      throw std::runtime_error("\"" + Utf8Name(Path) +
                               "\" is a symbolic link; the pieces stay inside --out, nothing was written");
    if (std::filesystem::exists(Status) && !std::filesystem::is_directory(Status))
      throw std::runtime_error("\"" + Utf8Name(Path) + "\" is a file, not a folder; nothing was written");
  }
}

TPieceFolders::TPieceFolders(const std::string& Out, const std::vector<std::string>& Names)
{
  // Comes before the first folder is made, so a refused name leaves nothing to remove.
  CheckPieceFolders(Out, Names);
  try {
    FFolders.push_back(std::make_unique<TOutputFolder>(Out));
    // The set holds a folder before those inside it.
    for (const auto& Folder : FoldersOf(Names))
      FFolders.push_back(std::make_unique<TOutputFolder>(Utf8Name(NativePath(Out) / Folder)));
  } catch (...) {
    RemoveEmpty();
    throw;
  }
}

TPieceFolders::~TPieceFolders()
{
  RemoveEmpty();
}

void TPieceFolders::RemoveEmpty()
{
  // Popped one by one because a vector's own destruction promises no such order.
  while (!FFolders.empty())
    FFolders.pop_back();
}
