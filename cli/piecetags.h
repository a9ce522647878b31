// The ID3v2 tag of each piece, made in memory with TagLib and handed to the
// engine, which writes it in front of the piece's audio: a piece is written
// complete in one go and never edited afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TId3Version { V23, V24 };

struct TPieceTags {
  std::string Title, Artist, Album, AlbumArtist, Date, Genre, Comment;  // UTF-8; empty: not set
  int64_t Track = 0, TrackCount = 0;                                    // "n/N"
  int64_t Milliseconds = 0;  // the piece's playing time (TLEN); 0: none stated
};

class TPieceTagger {
public:
  // With CopySourceTags the source's ID3v2 frames (its cover picture too)
  // are read once, read-only, and every piece starts from them.
  TPieceTagger(const std::string& SourceName, bool CopySourceTags, TId3Version Version);

  // The piece's complete ID3v2 tag: the source's frames where copied, the
  // piece's own fields over them.
  std::vector<uint8_t> Render(const TPieceTags& Tags) const;

private:
  std::vector<uint8_t> FSourceTag;  // the source's tag, rendered; empty: none
  TId3Version FVersion;
};
