// What info says of one file, as one JSON object: the one place that
// decides its fields (cli/schema/info.schema.json describes them). The
// table people read is made from the same object.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "mp3cut.h"

// The object for Source, which the command line named Path ("-" for
// standard input). Throws EFileStreamError when the file cannot be read.
nlohmann::ordered_json InfoJson(trimbrook::TMp3Source& Source, const std::string& Path);

// The object as one line of JSON: bytes of a path that are no UTF-8 become
// U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& Object);
