#include "sidefiles.h"

#include <cstdio>
#include <filesystem>

#include "filename.h"
#include "printable.h"

using trimbrook::ETargetExists;
using trimbrook::NativePath;
using trimbrook::TTargetMode;
using trimbrook::TWholeFile;

void TSideFiles::Add(const std::string& Path, const std::string& Text)
{
  std::error_code Error;
  if (!FOverwrite && std::filesystem::exists(std::filesystem::symlink_status(NativePath(Path), Error)))
    throw ETargetExists(Path, "File \"" + Path + "\" already exists; nothing was written (--overwrite replaces it)");
  FFiles.emplace_back(Path, std::make_unique<TWholeFile>(Path, std::vector<uint8_t>(Text.begin(), Text.end())));
}

std::vector<std::string> TSideFiles::Commit()
{
  std::vector<std::string> Paths;
  for (auto& [Path, File] : FFiles) {
    if (!File->Commit(FOverwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting))
      throw ETargetExists(Path, "File \"" + Path +
                                    "\" was made meanwhile, by another program; it was kept and "
                                    "this one not written");
    Paths.push_back(Path);
  }
  FFiles.clear();
  return Paths;
}

void SayWritten(const std::vector<std::string>& Paths)
{
  for (const auto& Path : Paths)
    std::printf("Wrote %s\n", Printable(Path).c_str());
}
