#include "textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "inputerror.h"
#include "utf8.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view Utf16BeBom = "\xFE\xFF";
// Cue sheets and track lists are small; a bigger file is not one of them.
constexpr int64_t MaxTextSize = 16 * 1024 * 1024;

std::string SystemError(const std::string& What, const std::string& FileName)
{
  return What + " \"" + FileName + "\". " + std::strerror(errno);
}

// What a file that is no regular file is, for the message that refuses it.
const char* KindOf(mode_t Mode)
{
  if (S_ISDIR(Mode))
    return "a folder";
  if (S_ISFIFO(Mode))
    return "a FIFO (a named pipe)";
  if (S_ISCHR(Mode))
    return "a character device";
  if (S_ISBLK(Mode))
    return "a block device";
  if (S_ISSOCK(Mode))
    return "a socket";
  return "no regular file";
}

std::runtime_error TooBig(const std::string& FileName)
{
  return std::runtime_error("\"" + FileName + "\" is bigger than 16 MB: too big for a cue sheet or a track list");
}

void CheckRegular(const struct stat& Status, const std::string& FileName)
{
  if (!S_ISREG(Status.st_mode))
    throw std::runtime_error("\"" + FileName + "\" is " + KindOf(Status.st_mode) + ", not a text file");
  if (Status.st_size > MaxTextSize)
    throw TooBig(FileName);
}

class TDescriptor {
public:
  explicit TDescriptor(int Handle) : FHandle(Handle) {}
  ~TDescriptor() { ::close(FHandle); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Handle() const { return FHandle; }

private:
  int FHandle;
};

// The line Offset is on, counting LF, CRLF and a lone CR as one line end.
int32_t LineAt(const std::string& Text, size_t Offset)
{
  int32_t Line = 1;
  for (size_t i = 0; i < Offset && i < Text.size(); ++i)
    if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n')))
      ++Line;
  return Line;
}

char32_t Utf16Unit(const std::string& Bytes, size_t At, bool BigEndian)
{
  const auto First = static_cast<unsigned char>(Bytes[At]), Second = static_cast<unsigned char>(Bytes[At + 1]);
  return BigEndian ? char32_t(First) << 8 | Second : char32_t(Second) << 8 | First;
}

std::string Utf16ToUtf8(const std::string& Bytes, bool BigEndian, const std::string& FileName)
{
  std::string Text;
  Text.reserve(Bytes.size());
  size_t i = 2;  // behind the byte-order mark
  for (; i + 1 < Bytes.size(); i += 2) {
    char32_t Code = Utf16Unit(Bytes, i, BigEndian);
    if (Code >= 0xD800 && Code <= 0xDBFF && i + 3 < Bytes.size()) {
      const char32_t Low = Utf16Unit(Bytes, i + 2, BigEndian);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
        i += 2;
      }
    }
    if (Code >= 0xD800 && Code <= 0xDFFF)
      throw EInputError(FileName, LineAt(Text, Text.size()), "broken UTF-16: half of a character pair");
    AppendUtf8(Text, Code);
  }
  if (i < Bytes.size())
    throw EInputError(FileName, LineAt(Text, Text.size()), "broken UTF-16: the file ends in half a character");
  return Text;
}

std::string Latin1ToUtf8(const std::string& Bytes)
{
  std::string Text;
  Text.reserve(Bytes.size() * 2);
  for (const char C : Bytes)
    AppendUtf8(Text, static_cast<unsigned char>(C));
  return Text;
}

std::string ToUtf8(const std::string& Bytes, const std::string& FileName)
{
  if (Bytes.starts_with(Utf16LeBom) || Bytes.starts_with(Utf16BeBom))
    return Utf16ToUtf8(Bytes, Bytes.starts_with(Utf16BeBom), FileName);
  const std::string_view Text = std::string_view(Bytes).substr(Bytes.starts_with(Utf8Bom) ? Utf8Bom.size() : 0);
  return IsUtf8(Text) ? std::string(Text) : Latin1ToUtf8(std::string(Text));
}

// A NUL would cut the text short wherever it goes as a C string (libcue,
// the system's file names), so it is refused where it stands.
void CheckNoNul(const std::string& Text, const std::string& FileName)
{
  const size_t Nul = Text.find('\0');
  if (Nul == std::string::npos)
    return;
  const bool LooksWide = static_cast<size_t>(std::count(Text.begin(), Text.end(), '\0')) * 4 >= Text.size();
  throw EInputError(FileName, LineAt(Text, Nul),
                    std::string("holds a NUL byte, which no text line may hold") +
                        (LooksWide ? " (UTF-16 without a byte-order mark? save it as UTF-8)" : ""));
}

}  // namespace

std::string ReadSmallFile(const std::string& FileName)
{
  // Looked at before it is opened: opening a FIFO could block, and opening a
  // device may do things of its own.
  struct stat Status;
  if (::stat(FileName.c_str(), &Status) != 0)
    throw std::runtime_error(SystemError("Cannot open file", FileName));
  CheckRegular(Status, FileName);
  const TDescriptor File(::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (File.Handle() < 0)
    throw std::runtime_error(SystemError("Cannot open file", FileName));
  if (::fstat(File.Handle(), &Status) != 0)
    throw std::runtime_error(SystemError("Cannot read file", FileName));
  CheckRegular(Status, FileName);  // the name may have been given to another file meanwhile
  std::string Bytes;
  char Block[65536];
  for (;;) {
    const ssize_t Got = ::read(File.Handle(), Block, sizeof Block);
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0)
      throw std::runtime_error(SystemError("Cannot read file", FileName));
    if (Got == 0)
      return Bytes;
    Bytes.append(Block, static_cast<size_t>(Got));
    if (static_cast<int64_t>(Bytes.size()) > MaxTextSize)  // a file that grows while it is read
      throw TooBig(FileName);
  }
}

std::vector<std::string> TextLines(const std::string& Bytes, const std::string& FileName)
{
  const std::string Text = ToUtf8(Bytes, FileName);
  CheckNoNul(Text, FileName);
  std::vector<std::string> Lines;
  size_t Begin = 0;
  while (Begin < Text.size()) {
    size_t End = Text.find_first_of("\r\n", Begin);
    if (End == std::string::npos)
      End = Text.size();
    Lines.push_back(Text.substr(Begin, End - Begin));
    Begin = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
  }
  return Lines;
}
