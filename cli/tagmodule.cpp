#include "tagmodule.h"

#ifdef TRIMBROOK_TAG_MODULE_FILE

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// Where the module may lie: beside the program (the build folder), then in
// the library folder it is installed to, named relative to the program's.
std::vector<std::filesystem::path> ModuleCandidates()
{
  std::error_code Error;
  const auto Program = std::filesystem::read_symlink("/proc/self/exe", Error);
  if (Error)
    return {};
  const auto Folder = Program.parent_path();
  return {Folder / TRIMBROOK_TAG_MODULE_FILE,
          (Folder / TRIMBROOK_TAG_MODULE_FROM_PROGRAM / TRIMBROOK_TAG_MODULE_FILE).lexically_normal()};
}

const TTagModule& LoadTagModule()
{
  std::string Reasons;
  for (const auto& Candidate : ModuleCandidates()) {
    // Local: the module's TagLib stays its own business.
    if (void* Module = ::dlopen(Candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (const auto Entry = reinterpret_cast<const TTagModule* (*)()>(::dlsym(Module, "TrimbrookTagModule")))
        return *Entry();
    }
    const char* Reason = ::dlerror();
    Reasons += std::string(Reasons.empty() ? "" : "; ") + (Reason ? Reason : Candidate.string());
  }
  throw std::runtime_error("Cannot load the tag module " TRIMBROOK_TAG_MODULE_FILE ", which writes the pieces' tags (" +
                           Reasons + ")");
}

} // namespace

const TTagModule& TagModule()
{
  // Loaded once; a failure throws again on the next use.
  static const TTagModule& Module = LoadTagModule();
  return Module;
}

#else

// Linked in: nothing to load.
const TTagModule& TagModule()
{
  return *TrimbrookTagModule();
}

#endif
