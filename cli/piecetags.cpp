#include "piecetags.h"

#include "tagmodule.h"

TPieceTagger::TPieceTagger(const std::string& SourceName, bool CopySourceTags, TId3Version Version)
    : FVersion(Version)
{
  if (CopySourceTags)
    FSourceTag = TagModule().ReadSourceTag(SourceName);
}

std::vector<uint8_t> TPieceTagger::Render(const TPieceTags& Tags) const
{
  return TagModule().RenderPieceTag(FSourceTag, Tags, FVersion);
}
