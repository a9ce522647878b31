// The file names of the pieces: a template such as "{source} {n} {title}".
//
// Fields: {n} the piece's number, zero-padded to the width of the count;
// {title}, {artist}, {album}; {source} the source's name without folder and
// extension. An empty field is left out together with the text in front of
// it (the text behind it when it is the first field), so "{source} {n} {title}"
// without a title gives "album 03", not "album 03 ".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

constexpr const char* DefaultNameTemplate = "{source} {n} {title}";

struct TNameFields {
  std::string Number, Title, Artist, Album, Source;
};

class ENameTemplate : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// Throws ENameTemplate for an unknown field or an unclosed brace.
void CheckNameTemplate(const std::string& Template);

// The name the template gives, with ".mp3" behind it, made fit for a file
// name: characters that a file name cannot hold on common systems become _,
// runs of blanks become one, and an overlong name is shortened. A / in the
// template makes folders ("{artist}/{album}/{n} {title}"), each part made
// fit on its own; a / in a field's value is a character like the others.
std::string PieceFileName(const std::string& Template, const TNameFields& Fields);

// Number, zero-padded to as many digits as Count has.
std::string PieceNumber(int64_t Number, int64_t Count);

// The file's name without its folder and its extension.
std::string SourceBaseName(const std::string& FileName);
