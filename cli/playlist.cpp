/*
 * Writes the playlist header, then two lines per entry, its time with title and its path, in the
 * order given.
 */
#include "playlist.h"

namespace {

// Line ends would start lines of their own.
std::string OneLine(const std::string& Text)
{
  std::string Clean;
  // Each character is replaced singly, so "\r\n" becomes two spaces.
  for (const char C : Text)
    Clean += C == '\r' || C == '\n' ? ' ' : C;
  return Clean;
}

}  // namespace

std::string PlaylistText(const std::vector<TPlaylistEntry>& Entries)
{
  std::string Text = "#EXTM3U\n";
  for (const auto& Entry : Entries) {
    Text += "#EXTINF:" + std::to_string(Entry.Seconds) + "," + OneLine(Entry.Title) + "\n";
    Text += OneLine(Entry.Path) + "\n";
  }
  return Text;
}
