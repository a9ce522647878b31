#include "filename.h"

namespace trimbrook {

// std::filesystem converts char8_t text as UTF-8 on every system; plain char
// text it takes as the system's narrow encoding, which on Windows is the
// ANSI code page and loses what that cannot spell.
std::filesystem::path NativePath(const std::string& Name)
{
#ifdef _WIN32
  return std::filesystem::path(std::u8string(Name.begin(), Name.end()));
#else
  return std::filesystem::path(Name);
#endif
}

std::string Utf8Name(const std::filesystem::path& Path)
{
#ifdef _WIN32
  const std::u8string Name = Path.u8string();
  return std::string(Name.begin(), Name.end());
#else
  return Path.string();
#endif
}

}  // namespace trimbrook
