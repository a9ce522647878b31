// --playlist: an M3U8 playlist of a split's pieces, in their order, for
// players that play a folder's files in another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPlaylistEntry {
  std::string Path;     // from the playlist's folder, / between folders
  std::string Title;    // "Artist - Title", or what is known of it
  int64_t Seconds = 0;  // its playing time, to the nearest second
};

std::string PlaylistText(const std::vector<TPlaylistEntry>& Entries);
