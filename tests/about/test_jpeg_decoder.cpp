// The JPEG decoder: the About window's picture decodes, and damaged or forged
// data fails cleanly (run it in the sanitizer build too).
#include "JpegDecoder.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

QByteArray HiddenPicture()
{
  QFile file(QStringLiteral(HIDDEN_PICTURE_FILE));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

// Offset of the frame header (SOF0 to SOF2) that holds the picture's size.
qsizetype FrameHeaderOffset(const QByteArray& jpeg)
{
  for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2)
      return i;
  }
  return -1;
}

int LargestChannelDifference(const QImage& a, const QImage& b)
{
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max(
          {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

}  // namespace

class TestJpegDecoder : public QObject {
  Q_OBJECT

private slots:
  // The decoded pixels agree with Qt's own JPEG reader, which catches
  // swapped channels or skewed rows as well as a wrong size.
  void decodesThePictureLikeAnotherDecoder()
  {
    const QByteArray jpeg = HiddenPicture();
    QVERIFY(!jpeg.isEmpty());
    const QImage decoded = DecodeJpeg(jpeg);
    QCOMPARE(decoded.size(), QSize(86, 116));

    QImage reference;
    QVERIFY(reference.loadFromData(jpeg, "JPG"));
    QVERIFY(LargestChannelDifference(decoded, reference) <= 2);
  }

  void refusesDamagedData_data()
  {
    QTest::addColumn<QByteArray>("data");
    const QByteArray jpeg = HiddenPicture();

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("This is not a picture.");
    QByteArray garbage(4096, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
      garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    QTest::newRow("garbage") << garbage;
    QTest::newRow("start marker only") << jpeg.left(2);
    QTest::newRow("cut in the headers") << jpeg.left(FrameHeaderOffset(jpeg) + 4);
    QTest::newRow("cut in the image data") << jpeg.left(jpeg.size() / 2);
    QTest::newRow("cut near the end") << jpeg.left(jpeg.size() - 40);
    QByteArray garbageTail = jpeg.left(jpeg.size() / 2);
    garbageTail.append(garbage);
    QTest::newRow("garbage after half the data") << garbageTail;
  }

  void refusesDamagedData()
  {
    QFETCH(QByteArray, data);
    QVERIFY(DecodeJpeg(data).isNull());
  }

  // A forged header claiming a huge picture is refused before anything of
  // that size is allocated.
  void refusesForgedHugeSize()
  {
    QByteArray jpeg = HiddenPicture();
    const qsizetype frame = FrameHeaderOffset(jpeg);
    QVERIFY(frame > 0);
    for (int i : {5, 6, 7, 8})  // height, then width, big-endian
      jpeg[frame + i] = static_cast<char>(0xFF);
    QVERIFY(DecodeJpeg(jpeg).isNull());
  }
};

QTEST_GUILESS_MAIN(TestJpegDecoder)
#include "test_jpeg_decoder.moc"
