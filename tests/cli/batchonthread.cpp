// Splits a file into equal pieces the way a window's writer does: the
// batch is written and named on a thread of its own while the program's
// first thread waits, so a signal sent to the program may reach either.
//
//   batch-on-thread SOURCE FOLDER COUNT
//
// Ends as a signal that interrupted the naming would have ended it, after
// the batch has taken its names back.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "mp3cut.h"

using namespace trimbrook;

namespace {

// 0 when the batch was named, else the signal that interrupted it; -1 on
// any other failure.
int WriteBatch(const std::string& Source, const std::string& Folder, int Count)
{
  try {
    TMp3Source File(Source);
    TCutBatch Batch(File, Folder);
    const int64_t Samples = File.SampleCount();
    for (int Piece = 0; Piece < Count; ++Piece) {
      TCutRequest Request;
      Request.Start = Samples * Piece / Count;
      Request.End = Samples * (Piece + 1) / Count;
      Batch.Add(Request, std::to_string(Piece + 1) + ".mp3");
    }
    Batch.Commit();
    return 0;
  } catch (const EInterrupted& Interrupted) {
    return Interrupted.Signal();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "batch-on-thread: %s\n", Error.what());
    return -1;
  }
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 4)
    return 2;
  RemoveTempFilesOnSignals();
  int Outcome = -1;
  std::thread Writer([&] { Outcome = WriteBatch(argv[1], argv[2], std::stoi(argv[3])); });
  Writer.join();
  if (Outcome > 0) {
    std::signal(Outcome, SIG_DFL);
    std::raise(Outcome);
  }
  return Outcome == 0 ? 0 : 1;
}
