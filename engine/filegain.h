// A whole file with a gain: every byte as it was but the global_gain fields
// and CRCs of its audio frames, and the first ID3v2 tag where another is
// given. Junk between the frames, the header frame and the tags behind the
// audio are copied as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "blockio.h"
#include "framegain.h"
#include "piecewriter.h"

namespace trimbrook {

// Writes the file to Writer; Tag, where given, goes in place of the
// source's first ID3v2 tag.
void WriteGainedFile(TCutSource& Source, const std::vector<uint8_t>* Tag, TFrameGain& Gain, TBlockWriter& Writer);

// The global_gain values of every audio frame of the source.
TGainRange ReadGainRange(TCutSource& Source);

}  // namespace trimbrook
