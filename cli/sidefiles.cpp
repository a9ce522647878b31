/*
 * Collects finished texts as whole files under their target paths, then names them in one later
 * pass, in the order they were added.
 */
#include "sidefiles.h"

#include <cstdio>
#include <filesystem>

#include "existingfiles.h"
#include "printable.h"

using trimbrook::ETargetExists;
using trimbrook::TTargetMode;
using trimbrook::TWholeFile;

void TSideFiles::Add(const std::string& Path, const std::string& Text, const std::string& OtherWay)
{
  // Refuses a taken name before the file is made; Commit asks again through KeepExisting, because
  // the name can be taken between the two calls.
  if (!FOverwrite && NameTaken(Path))
    throw TargetExists(Path, OtherWay);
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
  // Empties the list, so a second Commit names nothing and returns no paths.
  FFiles.clear();
  return Paths;
}

void SayWritten(const std::vector<std::string>& Paths)
{
  for (const auto& Path : Paths)
    std::fprintf(stderr, "Wrote %s\n", Printable(Path).c_str());
}
