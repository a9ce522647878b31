// Decoding of JPEG pictures held in memory, with libjpeg.
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a baseline or progressive JPEG (greyscale or colour) into an RGB
// image. Anything that is not a complete, intact JPEG, including a truncated
// one that libjpeg would otherwise pad with grey, and any picture of more than
// 40 million pixels give a null image: the caller shows nothing rather than a
// damaged picture.
QImage DecodeJpeg(const QByteArray& data);
