#include "vendrel/src/components/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace vendrel {

std::optional<QrMatrix> QrMatrix::encode(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                        0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) return std::nullopt;
  QrMatrix matrix;
  matrix.side = code->width;
  matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
  // The lowest bit of each cell is the module's colour; the others say what the module is part of.
  for (std::size_t i = 0; i < matrix.dark.size(); ++i)
    matrix.dark[i] = code->data[i] & 1;
  return matrix;
}

}  // namespace vendrel
