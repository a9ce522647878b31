#include "foldernaming.h"

#include <cerrno>
#include <set>

#include "filestream.h"

namespace trimbrook {

TFolderNaming::TFolderNaming(TFolderHandle& Folder) : FFolder(Folder)
{
  // A signal while we wait for another run ends the program as usual;
  // once the names are ours to give, it waits until they are given or
  // taken back.
  FFolder.Lock();
  FHeld.emplace();
}

TFolderNaming::~TFolderNaming()
{
  Undo();
  FFolder.Unlock();
}

bool TFolderNaming::Place(TTempFile& File, const std::string& Name, const std::string& ShownName, bool Replace)
{
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    const auto Old = FFolder.Entry(Name);
    if (!Old) {
      if (!File.GiveName(Name))
        continue;  // taken meanwhile, by a program that does not lock the folder
      FSteps.push_back({Name, ShownName, File.Device(), File.Inode(), true, {}});
      return true;
    }
    if (!Replace)
      return false;
    if (Old->Kind == TFolderEntry::TKind::Other)
      throw CreateFailure(ShownName, "Not a regular file");
    if (Old->Kind == TFolderEntry::TKind::RegularFile)
      File.SetPermissions(Old->Permissions);
    TStep Step{Name, ShownName, File.Device(), File.Inode(), false, {}};
    // In one step where the file system can: the name never goes missing.
    const auto Exchanged = File.ExchangeWith(Name, Step.Aside);
    if (Exchanged == TFolderHandle::TExchange::Failed)
      throw CreateFailure(ShownName);
    if (Exchanged == TFolderHandle::TExchange::Unsupported) {
      Step.Aside = MoveAside(Name, ShownName);
      FSteps.push_back(Step);
      if (!File.GiveName(Name)) {
        errno = EEXIST;
        throw CreateFailure(ShownName);
      }
    } else {
      FSteps.push_back(Step);
    }
    FSteps.back().Named = true;
    return true;
  }
  return false;
}

std::string TFolderNaming::MoveAside(const std::string& Name, const std::string& ShownName)
{
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Aside = ShortTempName();
    if (FFolder.Rename(Name, Aside))
      return Aside;
    if (!TFolderHandle::NameWasTaken())
      break;
  }
  throw CreateFailure(ShownName);
}

void TFolderNaming::Sync()
{
  FFolder.Sync();
  // A name in a subfolder ("Artist/01.mp3") is an entry of that folder.
  std::set<std::string> Subfolders;
  for (const auto& Step : FSteps)
    if (const size_t Slash = Step.Name.rfind('/'); Slash != std::string::npos)
      Subfolders.insert(Step.Name.substr(0, Slash));
  for (const auto& Subfolder : Subfolders)
    TFolderHandle(FFolder.PathOf(Subfolder), FFolder.PathOf(Subfolder)).Sync();
}

void TFolderNaming::Finish()
{
  for (const auto& Step : FSteps)
    if (!Step.Aside.empty())
      FFolder.Remove(Step.Aside);
  FSteps.clear();
}

// Whether Name still holds the file this naming put there: another program
// may have replaced it since, and its file is not ours to remove.
bool TFolderNaming::StillOurs(const TStep& Step) const
{
  const auto Now = FFolder.Entry(Step.Name);
  return Step.Named && Now && Now->Device == Step.Device && Now->Inode == Step.Inode;
}

std::string TFolderNaming::PutBack(const TStep& Step)
{
  const bool Ours = StillOurs(Step);
  if (Step.Aside.empty()) {
    if (Ours && !FFolder.Remove(Step.Name))
      return "\"" + Step.ShownName + "\" could not be removed (" + LastSystemErrorText() + ")";
    return {};
  }
  if (Ours && FFolder.Exchange(Step.Aside, Step.Name) == TFolderHandle::TExchange::Done) {
    FFolder.Remove(Step.Aside);
    return {};
  }
  if (Ours)
    FFolder.Remove(Step.Name);
  if (!FFolder.Rename(Step.Aside, Step.Name))
    return "the file that was \"" + Step.ShownName + "\" is now \"" + FFolder.PathOf(Step.Aside) + "\"";
  return {};
}

std::string TFolderNaming::Undo()
{
  if (FSteps.empty())
    return {};
  std::string Left;
  for (auto Step = FSteps.rbegin(); Step != FSteps.rend(); ++Step)
    if (const std::string Note = PutBack(*Step); !Note.empty())
      Left += (Left.empty() ? "" : "; ") + Note;
  FSteps.clear();
  try {
    FFolder.Sync();
  } catch (const EFileStreamError&) {
    // The names are back as they were; only their way to the disk failed.
  }
  return Left;
}

}  // namespace trimbrook
