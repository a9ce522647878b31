// The one rule of cut, split and trim for a target that exists already: it
// is refused, and nothing is written, unless --overwrite says to replace it.
#pragma once

#include <string>

#include "mp3errors.h"

// 'File "<File>" already exists; nothing was written (--overwrite replaces
// it, or <OtherWay>)', where OtherWay says how to give another name.
trimbrook::ETargetExists TargetExists(const std::string& File, const std::string& OtherWay);

// Whether anything holds the name: a file, a folder, or a link, even one
// that leads nowhere (the engine keeps them all when told to).
bool NameTaken(const std::string& File);
