// What the pieces of a split take over from their source by default: the
// artist, album artist, album, year and genre of its tags, under their own
// title and track number.
#pragma once

#include <string>

#include "splitplan.h"

struct TSourceTags {
  std::string Artist, AlbumArtist, Album, Date, Genre;  // UTF-8; empty where the source has none
};

// The source's tags as TagLib reads them (ID3v2, else ID3v1). Throws
// std::runtime_error when the file cannot be opened.
TSourceTags ReadSourceTags(const std::string& FileName);

// Fills in what the plan does not say itself: a cue sheet's values, or an
// artist a track list names, stand before the source's.
void TakeSourceTags(TSplitPlan& Plan, const TSourceTags& Tags);
