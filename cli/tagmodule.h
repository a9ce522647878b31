// The cutter's use of TagLib, in a module of its own where the system allows
// (trimbrook-tags.so beside the program, or in its library folder once
// installed), loaded the first time a tag is made. Loading TagLib costs
// about 2 ms, a tenth of a whole 10-minute cut, and a cut, a trim or an
// info never needs it; only a split does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "piecetags.h"

struct TTagModule {
  // The source's ID3v2 tag rendered as version 2.4; empty where it has none.
  std::vector<uint8_t> (*ReadSourceTag)(const std::string& SourceName);
  // A piece's complete tag: SourceTag's frames (if any), Tags' fields over them.
  std::vector<uint8_t> (*RenderPieceTag)(const std::vector<uint8_t>& SourceTag, const TPieceTags& Tags,
                                         TId3Version Version);
};

// Defined by the module (taglibtags.cpp), found by name when it is loaded.
extern "C" const TTagModule* TrimbrookTagModule();

// The module's functions, loaded on first use. Throws std::runtime_error
// when the module cannot be loaded.
const TTagModule& TagModule();
