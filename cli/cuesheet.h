// Cue sheets: the tracks of a recorded album, read with libcue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int64_t CueFramesPerSecond = 75;

struct TCueTrack {
  int32_t Number = 0;             // as the sheet numbers it
  int32_t Line = 0;               // the line of its INDEX 01
  int64_t Start = 0;              // INDEX 01: where the track plays from, in CD frames
  std::optional<int64_t> Pregap;  // INDEX 00, where the sheet gives one
  std::string Title, Performer;   // UTF-8, empty where the sheet has none
};

struct TCueSheet {
  std::string Title, Performer, Date, Genre, Comment;  // the disc's
  std::vector<std::string> FileNames;                  // the files the FILE lines name, in order
  std::vector<TCueTrack> Tracks;
};

// The sheet in a file, in any of the encodings TextLines takes. Throws
// EInputError with the line of a line that libcue would not read as written
// (see cuelines.h), ENoTrack when it holds no track, and std::runtime_error
// when the file cannot be read.
TCueSheet ReadCueSheet(const std::string& FileName);
// The same for a sheet's bytes; SheetName names it in messages.
TCueSheet ParseCueSheet(const std::string& Text, const std::string& SheetName);

// CD frames to samples: exact where the rate is a multiple of 75 (588
// samples a frame at 44.1 kHz, 640 at 48 kHz), else the nearest sample.
int64_t CueFramesToSamples(int64_t Frames, int32_t SampleRate);
