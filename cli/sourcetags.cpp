/*
 * Reads five tag values through TagLib and lays them under a split plan, filling a field only
 * while it is empty.
 */
#include "sourcetags.h"

#include <stdexcept>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>

#include "tagbytes.h"

namespace {

std::string Value(const TagLib::PropertyMap& Properties, const char* Key)
{
  const auto Found = Properties.find(Key);
  if (Found == Properties.end() || Found->second.isEmpty())
    return {};
  // Several values of one key become one text, as in "A / B".
  return Utf8Of(Found->second.toString(" / "));
}

void Fill(std::string& Field, const std::string& Value)
{
  if (Field.empty())
    Field = Value;
}

}  // namespace

TSourceTags ReadSourceTags(const std::string& FileName)
{
  TagLib::FileStream Stream(FileName.c_str(), true);
  if (!Stream.isOpen())
    throw std::runtime_error("Cannot read the tags of \"" + FileName + "\"");
  // The false skips reading the audio properties, as only tags are wanted. File uses Stream, so
  // Stream must be declared first and outlive it.
  TagLib::MPEG::File File(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
  // A file that opens but does not parse counts as one without tags.
  if (!File.isValid())
    return {};
  const TagLib::PropertyMap Properties = File.properties();
  return {Value(Properties, "ARTIST"), Value(Properties, "ALBUMARTIST"), Value(Properties, "ALBUM"),
          Value(Properties, "DATE"), Value(Properties, "GENRE")};
}

void TakeSourceTags(TSplitPlan& Plan, const TSourceTags& Tags)
{
  Fill(Plan.Album.Title, Tags.Album);
  Fill(Plan.Album.Performer, Tags.AlbumArtist);
  Fill(Plan.Album.Date, Tags.Date);
  Fill(Plan.Album.Genre, Tags.Genre);
  // Without an artist tag the album performer stands in, so this must follow the album fields
  // above.
  for (auto& Piece : Plan.Pieces)
    Fill(Piece.Performer, Tags.Artist.empty() ? Plan.Album.Performer : Tags.Artist);
}
