// TCheckWindow: frames hashed until enough of them tell.
#include "checkwindow.h"

#include <algorithm>
#include <cstring>

namespace {

// FNV-1a over 32-bit words: the samples' bits and the frame's place.
uint64_t Mix(uint64_t Hash, uint64_t Word)
{
  return (Hash ^ Word) * 0x100000001b3ULL;
}

uint64_t HashOf(const TMpg123Decoder::TFrame& Frame)
{
  uint64_t Hash = 0xcbf29ce484222325ULL;
  // The frame's place and shape go in before its samples, so two silent frames with different
  // numbers still hash differently.
  for (const int64_t Value :
       {Frame.Number, Frame.SkippedBytes, static_cast<int64_t>(Frame.Values), static_cast<int64_t>(Frame.Channels)})
    Hash = Mix(Hash, static_cast<uint64_t>(Value));
  for (size_t I = 0; I < Frame.Values; ++I) {
    uint32_t Bits = 0;
    // Bits are compared, not values: 0.0f and -0.0f hash differently, though HasSound takes both
    // for silence.
    std::memcpy(&Bits, &Frame.Samples[I], sizeof Bits);
    Hash = Mix(Hash, Bits);
  }
  return Hash;
}

bool HasSound(const TMpg123Decoder::TFrame& Frame)
{
  return std::any_of(Frame.Samples, Frame.Samples + Frame.Values, [](float Value) { return Value != 0.0f; });
}

}  // namespace

void TCheckWindow::Add(const TMpg123Decoder::TFrame& Frame)
{
  FHashes.push_back(HashOf(Frame));
  if (HasSound(Frame))
    ++FSounding;
  // Both minimums must hold: after four frames with one sounding, the window keeps filling until a
  // second sounds.
  if (FHashes.size() >= MinFrames && FSounding >= MinSounding)
    FState = TState::Full;
}

void TCheckWindow::End()
{
  // Decode calls this on both windows after its loop, so one already full or capped must keep its
  // state.
  if (FState == TState::Filling)
    FState = TState::Ended;
}

void TCheckWindow::Cap()
{
  if (FState == TState::Filling)
    FState = TState::Capped;
}

bool TCheckWindow::Agrees(const TCheckWindow& Other) const
{
  // A capped window agrees with none, even on equal hashes.
  const bool Telling = FState == TState::Full || FState == TState::Ended;
  return Telling && FState == Other.FState && FHashes == Other.FHashes;
}
