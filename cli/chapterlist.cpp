/*
 * Turns the CHAP and CTOC frames of an ID3v2 tag into plain chapter values plus notes on what is
 * odd. A file name or a tag held as bytes both lead to ChaptersOf, which picks the order: an
 * ordered top-level table is followed by TTableWalk, otherwise the chapters are sorted by start
 * time. The results are copies, so they outlive the TagLib objects they were read from.
 */
#include "chapterlist.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <taglib/chapterframe.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/tfilestream.h>

#include "printable.h"
#include "tagbytes.h"

using TagLib::ID3v2::ChapterFrame;
using TagLib::ID3v2::TableOfContentsFrame;

namespace {

// Tables within tables deeper than this are loops or malice.
constexpr int MaxTableDepth = 8;

std::string IdOf(const TagLib::ByteVector& Id)
{
  // The size is given because an ID may hold a zero byte, which would otherwise end the string
  // early.
  return std::string(Id.data(), Id.size());
}

std::string Quoted(const std::string& Id)
{
  return "\"" + Printable(Id) + "\"";
}

TChapter ChapterOf(const ChapterFrame& Frame)
{
  TChapter Chapter{IdOf(Frame.elementID()), Frame.startTime(), Frame.endTime(), {}};
  const auto& Titles = Frame.embeddedFrameList("TIT2");
  if (!Titles.isEmpty())
    Chapter.Title = Utf8Of(Titles.front()->toString());
  return Chapter;
}

// The chapters in the tag's order, each element ID once.
std::vector<TChapter> ChapterFrames(const TagLib::ID3v2::Tag& Tag)
{
  std::vector<TChapter> Chapters;
  std::set<std::string> Seen;
  // The cast comes before the insert, so a frame that isn't a chapter uses up no ID. Where two
  // chapters share an ID, the first in the tag wins.
  for (const auto* Frame : Tag.frameList("CHAP"))
    if (const auto* Chapter = dynamic_cast<const ChapterFrame*>(Frame);
        Chapter && Seen.insert(IdOf(Chapter->elementID())).second)
      Chapters.push_back(ChapterOf(*Chapter));
  return Chapters;
}

// The chapters a top-level table lists, tables within it followed.
class TTableWalk {
public:
  TTableWalk(const TagLib::ID3v2::Tag& Tag, TChapterList& List) : FTag(Tag), FList(List)
  {
    // The map's pair builds its key first, so Id is copied before the chapter is moved from.
    for (auto& Chapter : ChapterFrames(Tag))
      FChapters.emplace(Chapter.Id, std::move(Chapter));
  }

  // Appends chapters depth first: those of an inner table land where its entry stands. With
  // entries A, T, B and a table T listing C, the list becomes A, C, B.
  void Walk(const TableOfContentsFrame& Table, int Depth)
  {
    const std::string Id = IdOf(Table.elementID());
    // Each table ID is entered once, which ends a loop such as T to U to T at the second T. The
    // depth limit also bounds the recursion over tables with differing IDs.
    if (Depth > MaxTableDepth || !FTables.insert(Id).second) {
      Note("the table of contents " + Quoted(Id) + " contains itself; its entries are read once");
      return;
    }
    for (const auto& Child : Table.childElements()) {
      const std::string ChildId = IdOf(Child);
      // Chapters are looked up before tables, so an ID that both use counts as the chapter.
      if (const auto Found = FChapters.find(ChildId); Found != FChapters.end()) {
        if (FListed.insert(ChildId).second)
          FList.Chapters.push_back(Found->second);
        else
          Note("chapter " + Quoted(ChildId) + " is listed twice in the table of contents; taken once");
      } else if (const auto* Inner = TableOfContentsFrame::findByElementID(&FTag, Child)) {
        Walk(*Inner, Depth + 1);
      } else {
        Note("the table of contents names " + Quoted(ChildId) + ", which is no chapter in the tag");
      }
    }
    // Reported at depth 0, once the inner tables have been walked and FListed is complete; an
    // inner call would name chapters that a later entry still lists. Going through the frames
    // rather than FChapters keeps the notes in the tag's order, not sorted by ID.
    for (const auto& Chapter : ChapterFrames(FTag))
      if (Depth == 0 && !FListed.contains(Chapter.Id))
        Note("chapter " + Quoted(Chapter.Id) + " is in no table of contents; left out");
  }

private:
  void Note(const std::string& Text) { FList.Notes.push_back(Text); }

  const TagLib::ID3v2::Tag& FTag;
  TChapterList& FList;
  std::map<std::string, TChapter> FChapters;  // by element ID
  std::set<std::string> FListed, FTables;
};

TChapterList ChaptersOf(const TagLib::ID3v2::Tag& Tag)
{
  TChapterList List;
  const auto* Top = TableOfContentsFrame::findTopLevel(&Tag);
  // A top-level table that isn't flagged as ordered is passed over, and FromTable stays false.
  if (Top && Top->isOrdered()) {
    TTableWalk(Tag, List).Walk(*Top, 0);
    List.FromTable = true;
    return List;
  }
  // Without an order of their own: by their start, in the tag's order where
  // they start together.
  List.Chapters = ChapterFrames(Tag);
  std::stable_sort(List.Chapters.begin(), List.Chapters.end(),
                   [](const TChapter& A, const TChapter& B) { return A.StartMs < B.StartMs; });
  return List;
}

}  // namespace

TChapterList ChapterListOfTag(const std::vector<uint8_t>& Tag)
{
  TTagBytes Bytes(Tag);
  return ChaptersOf(Bytes.Tag());
}

TChapterList ReadChapterList(const std::string& FileName)
{
  TagLib::FileStream Stream(FileName.c_str(), true);
  if (!Stream.isOpen())
    throw std::runtime_error("Cannot read the tags of \"" + FileName + "\"");
  // TagLib doesn't own the stream here, so Stream is declared first and destroyed last. The false
  // skips reading the audio properties, which chapters don't need.
  TagLib::MPEG::File File(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
  if (!File.isValid() || !File.hasID3v2Tag())
    return {};
  return ChaptersOf(*File.ID3v2Tag());
}

std::vector<TChapter> ReadChapters(const std::string& FileName)
{
  return ReadChapterList(FileName).Chapters;
}
