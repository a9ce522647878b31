/*
 * Each check takes an option's text as typed and answers with a fault, or with an empty string to
 * accept it. Nothing is converted for later use: the parsed number or time is dropped after the
 * test. OutFolderFault also looks at the file system, but makes no folder.
 */
#include "optionchecks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "filename.h"
#include "standardinput.h"
#include "timeparse.h"

using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

// Quiet below anything a decoder puts out; loud at full scale.
constexpr double LowestThreshold = -150.0;
constexpr double HighestThreshold = 0.0;

}  // namespace

std::string PieceCountFault(const std::string& Text)
{
  int64_t Count = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
  // A number that is too large sets Error, and End short of the text's end refuses trailing
  // characters, as in "3x".
  if (Error != std::errc() || End != Text.data() + Text.size() || Count < 1)
    return "needs a whole number of pieces, 1 or more, not '" + Text + "'";
  return {};
}

std::string PieceLengthFault(const std::string& Text)
{
  try {
    const TCutTime Length = ParseCutTime(Text);
    if (Length.ToEnd || Length.Seconds <= 0)
      return "needs a length of more than nothing, not '" + Text + "'";
  } catch (const ETimeError& Error) {
    // The time parser's own message serves as the fault, so no exception leaves the check.
    return Error.what();
  }
  return {};
}

std::string NamedFileFault(const std::string& File)
{
  if (File == StandardStreamName)
    return "needs a file with a name, not standard input: save it to a file first";
  return {};
}

std::string ThresholdFault(const std::string& Text)
{
  double Level = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Level);
  // from_chars also reads "nan", which would pass both range comparisons, hence isfinite.
  if (Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Level) || Level < LowestThreshold ||
      Level > HighestThreshold)
    return "needs a level in dBFS from -150 to 0, such as -50, not '" + Text + "'";
  return {};
}

std::string OutFolderFault(const std::string& Path)
{
  if (Path.empty())
    return "needs the name of a folder, not an empty one";
  // The nearest part of the path that exists must be a folder; the rest can
  // be made. What cannot be looked at is left to the writing to report.
  for (std::filesystem::path Part = NativePath(Path); !Part.empty(); Part = Part.parent_path()) {
    std::error_code Error;
    const auto Status = std::filesystem::status(Part, Error);
    // Tested before Error, which a missing path may set as well. For "a/b/c" with only "a" there,
    // c and b are passed over and "a" decides.
    if (Status.type() == std::filesystem::file_type::not_found) {
      // A root is its own parent, so going on would never end.
      if (Part == Part.parent_path())
        break;
      continue;
    }
    if (Error || std::filesystem::is_directory(Status))
      return {};
    return "\"" + Utf8Name(Part) + "\" is a file, not a folder";
  }
  return {};
}
