// The pieces' ID3v2 tags, read back with TagLib.
#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

#include "piecetags.h"
#include "testtools.h"

namespace {

const TPieceTags Tags{
    "\u00c7a glisse", "Guest Choir", "Glides & Pauses", "Tone Quintet", "2021", "Ambient", "Five tones", 2, 5};

// A tag read back as a player would: the frames by their IDs, as UTF-8.
class TReadTag {
public:
  explicit TReadTag(const std::vector<uint8_t>& Bytes)
      : FData(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned>(Bytes.size())), FStream(FData),
        FFile(&FStream, TagLib::ID3v2::FrameFactory::instance(), false)
  {
  }
  std::string Text(const char* FrameId)
  {
    const auto& Frames = Tag().frameListMap()[FrameId];
    return Frames.isEmpty() ? std::string("(none)") : Frames.front()->toString().to8Bit(true);
  }
  size_t Count(const char* FrameId) { return Tag().frameListMap()[FrameId].size(); }
  TagLib::ID3v2::Tag& Tag() { return *FFile.ID3v2Tag(); }

private:
  TagLib::ByteVector FData;
  TagLib::ByteVectorStream FStream;
  TagLib::MPEG::File FFile;
};

TEST(PieceTags, CarryThePiecesFieldsInEitherVersion)
{
  for (const auto Version : {TId3Version::V24, TId3Version::V23}) {
    SCOPED_TRACE(Version == TId3Version::V24 ? "2.4" : "2.3");
    const auto Bytes = TPieceTagger(Fixture("id3v2_picture.mp3"), false, Version).Render(Tags);
    ASSERT_GT(Bytes.size(), 10u);
    EXPECT_EQ(Bytes[3], Version == TId3Version::V24 ? 4 : 3);
    TReadTag Read(Bytes);
    EXPECT_EQ(Read.Text("TIT2"), "\u00c7a glisse");
    EXPECT_EQ(Read.Text("TPE1"), "Guest Choir");
    EXPECT_EQ(Read.Text("TALB"), "Glides & Pauses");
    EXPECT_EQ(Read.Text("TPE2"), "Tone Quintet");
    EXPECT_EQ(Read.Text("TRCK"), "2/5");
    EXPECT_EQ(Read.Text("TDRC"), "2021");  // TagLib reads 2.3's TYER as TDRC
    const std::string Raw(Bytes.begin(), Bytes.end());
    EXPECT_NE(Raw.find(Version == TId3Version::V24 ? "TDRC" : "TYER"), std::string::npos);
    EXPECT_EQ(Read.Text("TCON"), "Ambient");
    EXPECT_EQ(Read.Tag().comment().to8Bit(true), "Five tones");
    EXPECT_EQ(Read.Count("APIC"), 0u);
  }
  TReadTag Bare(TPieceTagger("unused.mp3", false, TId3Version::V24).Render({"Only", "", "", "", "", "", "", 0, 0}));
  EXPECT_EQ(Bare.Text("TIT2"), "Only");
  EXPECT_EQ(Bare.Text("TRCK"), "(none)");
  EXPECT_EQ(Bare.Text("TPE1"), "(none)");
}

// --tags: every piece starts from the source's frames (its picture too), and
// the piece's own fields replace the source's where the piece has them.
TEST(PieceTags, StartFromTheSourcesFramesWithoutTouchingTheSource)
{
  const std::string Source = Fixture("id3v2_picture.mp3");
  const auto Before = ReadAll(Source);
  const TPieceTagger Tagger(Source, true, TId3Version::V24);
  TReadTag First(Tagger.Render(Tags));
  EXPECT_EQ(First.Text("TIT2"), "\u00c7a glisse");
  ASSERT_EQ(First.Count("APIC"), 1u);
  const auto* Picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(First.Tag().frameListMap()["APIC"].front());
  ASSERT_TRUE(Picture);
  EXPECT_GT(Picture->picture().size(), 300000u);
  // A second piece without a title of its own keeps the source's, not the first piece's.
  TReadTag Second(Tagger.Render({"", "", "", "", "", "", "", 3, 5}));
  EXPECT_EQ(Second.Text("TIT2"), "Chirp");
  EXPECT_EQ(Second.Text("TRCK"), "3/5");
  EXPECT_EQ(Second.Count("APIC"), 1u);
  EXPECT_EQ(ReadAll(Source), Before);

  // The source's playing time (TLEN 12000) gives way to the piece's.
  const TPieceTagger FromBoth(Fixture("tags_both.mp3"), true, TId3Version::V23);
  TReadTag Both(FromBoth.Render({"Piece", "", "", "", "", "", "", 1, 2, 2500}));
  EXPECT_EQ(Both.Text("TIT2"), "Piece");
  EXPECT_EQ(Both.Text("TPE1"), "Trimbrook");
  EXPECT_EQ(Both.Text("TALB"), "Fixtures");
  EXPECT_EQ(Both.Text("TLEN"), "2500");
  EXPECT_EQ(Both.Count("TLEN"), 1u);
}

}  // namespace
