#include "version.h"

#include <filesystem>
#include <link.h>
#include <string_view>

namespace {

struct TLibrary {
  const char* Name;
  const char* BuiltWith;  // the version pkg-config reported at build time
  const char* FilePrefix;
};

const TLibrary Libraries[] = {
    {"libmpg123", TRIMBROOK_MPG123_VERSION, "libmpg123.so"},
    {"TagLib", TRIMBROOK_TAGLIB_VERSION, "libtag.so"},
    {"libcue", TRIMBROOK_LIBCUE_VERSION, "libcue.so"},
};

// The real name of the loaded library whose file name starts with Prefix
// ("libtag.so.1.18.0" behind the "libtag.so.1" it was loaded as), or
// empty when none is loaded.
std::string LoadedFile(const char* Prefix)
{
  struct TSearch {
    std::string_view Prefix;
    std::string Found;
  } Search{Prefix, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        auto& Search = *static_cast<TSearch*>(Data);
        if (!Info->dlpi_name || !*Info->dlpi_name)
          return 0;
        const std::filesystem::path Path(Info->dlpi_name);
        if (!Path.filename().string().starts_with(Search.Prefix))
          return 0;
        std::error_code Error;
        const auto Real = std::filesystem::canonical(Path, Error);
        Search.Found = (Error ? Path : Real).filename().string();
        return 1;
      },
      &Search);
  return Search.Found;
}

}  // namespace

std::string VersionText()
{
  std::string Text = "trimbrook-cut " TRIMBROOK_VERSION "\n";
  for (const auto& Library : Libraries) {
    const std::string File = LoadedFile(Library.FilePrefix);
    Text += std::string(Library.Name) + " " + Library.BuiltWith + " at build time, " +
            (File.empty() ? std::string("linked in statically") : File + " at run time") + "\n";
  }
  Text.pop_back();  // CLI11 ends it
  return Text;
}
