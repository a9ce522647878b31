#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <limits>

#include <jpeglib.h>

namespace {

// The largest picture decoded, about 120 MB as RGB. A header may claim up to
// 65500 x 65500 pixels; refusing such sizes before allocating keeps a forged
// header from exhausting memory.
constexpr unsigned long long MaxPixels = 40'000'000;

// libjpeg reports a fatal error by calling error_exit, which must not return.
// It jumps back to DecodeInto; only libjpeg's own C frames lie in between, so
// no C++ object is skipped.
struct JpegErrorManager {
  jpeg_error_mgr base;  // first member: libjpeg sees only this part
  std::jmp_buf recovery;
};

[[noreturn]] void JumpOutOfLibjpeg(j_common_ptr info)
{
  auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
  std::longjmp(errors->recovery, 1);
}

// Warnings (corrupt or missing data) are counted in num_warnings and judged
// after decoding; nothing is printed to the console.
void KeepMessageQuiet(j_common_ptr) {}

// Runs the whole libjpeg decode. Kept free of C++ objects with destructors
// between setjmp and the libjpeg calls, as longjmp requires. Returns false on
// any error or warning.
bool DecodeInto(const unsigned char* bytes, unsigned long size, QImage& image)
{
  jpeg_decompress_struct info{};
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpOutOfLibjpeg;
  errors.base.output_message = KeepMessageQuiet;

  if (setjmp(errors.recovery) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }

  jpeg_create_decompress(&info);
  // Older libjpeg versions declare the buffer non-const; it is only read.
  jpeg_mem_src(&info, const_cast<unsigned char*>(bytes), size);
  jpeg_read_header(&info, TRUE);
  if (static_cast<unsigned long long>(info.image_width) * info.image_height > MaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);

  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
  if (image.isNull() || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const bool intact = info.err->num_warnings == 0;
  jpeg_destroy_decompress(&info);
  return intact;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data)
{
  if (data.isEmpty() || static_cast<unsigned long long>(data.size()) > std::numeric_limits<unsigned long>::max())
    return {};
  QImage image;
  if (!DecodeInto(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()),
                  image))
    return {};
  return image;
}
