// Pieces that ffmpeg plays too long: those within one frame of the source
// (see TMp3Source::FfmpegLeadIn in mp3cut.h).
#pragma once

#include <string>

#include "mp3cut.h"

// Warns on stderr, once the piece Request asked for is written to Target,
// where ffmpeg plays more of the source than the piece.
void WarnAboutFfmpegLeadIn(const trimbrook::TMp3Source& Source, const trimbrook::TCutRequest& Request,
                           const std::string& Target);
