#include "platform/vcl/BmpReader.h"

// Placeholder until the strict decoder lands: Qt's own reader.
bool BmpReader::Decode(const QByteArray& bytes, QImage& out, QString& reason) {
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    reason = QStringLiteral("no BMP signature");
    return false;
  }
  if (!out.loadFromData(bytes, "BMP")) {
    reason = QStringLiteral("damaged BMP data");
    return false;
  }
  out = out.convertToFormat(QImage::Format_RGB32);
  return true;
}
