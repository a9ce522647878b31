// Decodes the stretch of the open file that the detail view shows at deep
// zoom, where the stored levels are too coarse, on a thread of its own with
// libmpg123: exact seeking (the decoder walks the frames to the place once
// and keeps their index) and gapless numbering, the samples TMp3Source
// counts. Only the latest request counts: one that comes while another is
// being decoded cancels it, so scrolling never queues work up.
#pragma once

#include "WaveColumns.h"

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TMpg123Decoder;

class TSampleDecoder : public QObject {
  Q_OBJECT
public:
  explicit TSampleDecoder(QObject* Parent = nullptr);
  ~TSampleDecoder() override;

  // The file to decode from now on (as the engine takes it); drops what is
  // asked and what was decoded.
  void Open(const std::string& FileName);
  // Asks for the samples [First, End); Decoded follows, unless another
  // request comes first.
  void Request(int64_t First, int64_t End);
  // Whether a request is being decoded.
  bool Busy() const { return FBusy; }

signals:
  void Decoded(const TDecodedStretch& Stretch);

private:
  struct TRequest {
    uint64_t Serial = 0;
    std::string FileName;
    int64_t First = 0;
    int64_t End = 0;
  };

  struct TOpenDecoder {
    std::unique_ptr<TMpg123Decoder> Decoder;
    std::string FileName;
  };

  void Run();
  std::optional<TDecodedStretch> Decode(const TRequest& Request, TOpenDecoder& Open);
  bool Superseded(uint64_t Serial);

  std::mutex FMutex;
  std::condition_variable FWake;
  std::optional<TRequest> FPending;  // guarded by FMutex
  uint64_t FLatest = 0;              // guarded by FMutex
  bool FQuit = false;                // guarded by FMutex
  std::string FFileName;             // of the window's thread
  uint64_t FSerial = 0;              // of the window's thread
  bool FBusy = false;                // of the window's thread
  std::thread FThread;
};
