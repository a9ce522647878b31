// Cuts the first minute (or less) of an MP3 file into another file, with
// the installed engine.
#include <cstdio>
#include <exception>

#include "mp3cut.h"

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: first-minute SOURCE.mp3 TARGET.mp3\n");
    return 2;
  }
  try {
    trimbrook::TMp3Source Source(argv[1]);
    trimbrook::TCutRequest Piece;
    Piece.End = Source.SampleAt(60.0);
    Source.Cut(Piece, argv[2]);
    std::printf("%s, %.3f s: wrote %s\n", Source.IsVBR() ? "VBR" : "CBR", Source.Duration(), argv[2]);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "first-minute: %s\n", Error.what());
    return 1;
  }
  return 0;
}
