/*
 * Words the refusal of a taken target and tests whether a name is taken.
 */
#include "existingfiles.h"

#include <filesystem>
#include <system_error>

#include "filename.h"

trimbrook::ETargetExists TargetExists(const std::string& File, const std::string& OtherWay)
{
  return trimbrook::ETargetExists(
      File, "File \"" + File + "\" already exists; nothing was written (--overwrite replaces it, or " + OtherWay + ")");
}

bool NameTaken(const std::string& File)
{
  std::error_code Error;
  // symlink_status looks at the link itself, and Error keeps a failed look from throwing.
  return std::filesystem::exists(std::filesystem::symlink_status(trimbrook::NativePath(File), Error));
}
