/*
 * Encodes 8-bit RGB frames as PNG in memory with libpng, writes the result to a file, and computes
 * zlib's CRC-32 of a buffer. libpng's output callback appends to a string. WritePng is made from
 * EncodePng and WriteFileBelow, so nothing is written unless encoding succeeded.
 */
#include "platform/image_file.h"

#include <png.h>
#include <zlib.h>

#include <string>

#include "platform/files.h"

namespace kb {

namespace {

// The I/O pointer is the string that EncodePng registers with png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void NoFlush(png_structp) {}

}  // namespace

std::string EncodePng(const std::uint8_t* rgb, int width, int height) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error jumps back here with a nonzero result, so a failed encode frees the structures
  // and returns an empty string.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows lie top to bottom, each width * 3 bytes with no padding.
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool WritePng(const std::string& hostPath, const std::uint8_t* rgb, int width, int height) {
  const std::string bytes = EncodePng(rgb, width, height);
  if (bytes.empty()) return false;
  // Written below its own folder, which must exist.
  const std::string path = hostPath.find('/') == std::string::npos ? "./" + hostPath : hostPath;
  return WriteFileBelow(path.substr(0, path.find_last_of('/')), path, bytes);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  // crc32 with a null buffer gives the starting value for the running checksum.
  uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

}  // namespace kb
