/*
 * Recognises a raster by its signature and reads its size with a reader chosen by format: libtiff
 * for TIFF, jpegSize for JPEG, stb_image for PNG and BMP. probeRaster runs these steps in order
 * and stops at the first failure with a message, leaving size empty. tiffAsPng works separately
 * from it: it decodes a whole TIFF to RGBA in memory and encodes that as PNG. Both silence libtiff
 * before they open a file, because its handlers are global.
 */
#include "cadhost/raster/raster_file.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace cadhost {
namespace {

// libtiff reports through global handlers that print to standard error; cadhost reports itself.
void silenceLibtiff() {
  // Initialising a local static runs the lambda on the first call only.
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

struct TiffCloser {
  // unique_ptr does not call its deleter for null, so a failed TIFFOpen needs no test here.
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// readable separates a file that cannot be opened from one whose format is unknown; both return
// nullopt.
std::optional<RasterFormat> formatFromSignature(const std::filesystem::path& file, bool& readable) {
  std::ifstream in(file, std::ios::binary);
  // Taken before the read, because a file shorter than eight bytes also puts the stream into a
  // failed state.
  readable = static_cast<bool>(in);
  std::array<unsigned char, 8> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const auto n = in.gcount();
  const auto starts = [&](std::initializer_list<unsigned char> bytes) {
    // Compares only bytes really read, so the zeros that fill head cannot complete a signature in
    // a short file.
    if (n < static_cast<std::streamsize>(bytes.size())) return false;
    std::size_t i = 0;
    for (unsigned char b : bytes)
      if (head[i++] != b) return false;
    return true;
  };
  // The number after the byte order letters is 42 for classic TIFF and 43 for BigTIFF, stored in
  // the order the letters name.
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
      starts({'M', 'M', 0, 43}))
    return RasterFormat::tiff;
  if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return RasterFormat::png;
  if (starts({0xFF, 0xD8, 0xFF})) return RasterFormat::jpeg;
  if (starts({'B', 'M'})) return RasterFormat::bmp;
  return std::nullopt;
}

// A JPEG's size, from its first start-of-frame segment; nullopt if none comes before the scan.
// Read here rather than by stb, whose pass over the header also builds the Huffman tables it
// meets and writes past them when a damaged table counts more than 256 codes.
std::optional<std::pair<int, int>> jpegSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const auto byte = [&]() -> int {
    const int c = in.get();
    return in ? c : -1;
  };
  if (byte() != 0xFF || byte() != 0xD8) return std::nullopt;
  while (true) {
    int marker = byte();
    if (marker != 0xFF) return std::nullopt;
    while (marker == 0xFF) marker = byte(); // fill bytes
    if (marker < 0 || marker == 0xD9 || marker == 0xDA) return std::nullopt; // end, or the scan
    // These markers stand alone; reading a length after them would take the next marker's bytes
    // for it.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;      // no length
    // The two calls run left to right, high byte first. Testing low is enough, since after a
    // failed read the next one fails too.
    const int high = byte(), low = byte();
    if (low < 0) return std::nullopt;
    const int length = high << 8 | low;
    // The length counts its own two bytes, so less than 2 is damage. A length of 16 leaves 14
    // bytes to skip.
    if (length < 2) return std::nullopt;
    // C4, C8 and CC lie within the frame markers' range but do not start a frame; C4, for one,
    // holds Huffman tables.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      in.seekg(length - 2, std::ios::cur);
      continue;
    }
    (void)byte(); // sample precision
    // Height comes before width: 04 B0 06 40 is 1200 high and 1600 wide. The pair is returned as
    // width, height, the order in which probeRaster unpacks it.
    const int h1 = byte(), h0 = byte(), w1 = byte(), w0 = byte();
    if (w0 < 0) return std::nullopt;
    return std::pair{w1 << 8 | w0, h1 << 8 | h0};
  }
}

} // namespace

const char* formatName(RasterFormat format) {
  switch (format) {
  case RasterFormat::tiff: return "TIFF";
  case RasterFormat::png: return "PNG";
  case RasterFormat::jpeg: return "JPEG";
  case RasterFormat::bmp: return "BMP";
  }
  return "?";
}

const char* mimeType(RasterFormat format) {
  switch (format) {
  case RasterFormat::tiff: return "image/tiff";
  case RasterFormat::png: return "image/png";
  case RasterFormat::jpeg: return "image/jpeg";
  case RasterFormat::bmp: return "image/bmp";
  }
  return "application/octet-stream";
}

RasterProbe probeRaster(const std::filesystem::path& file) {
  RasterProbe probe;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    probe.error = "File not found: " + file.string() + ".";
    return probe;
  }
  if (!std::filesystem::is_regular_file(file, ec)) {
    probe.error = file.string() + " is not a file.";
    return probe;
  }
  bool readable = false;
  const auto format = formatFromSignature(file, readable);
  if (!readable) {
    probe.error = file.string() + " cannot be read.";
    return probe;
  }
  if (!format) {
    probe.error = file.string() + " is not a raster image (TIFF, PNG, JPEG or BMP).";
    return probe;
  }
  // Both stay 0 when a reader below fails, so the one check after the branches reports damage for
  // every format.
  int width = 0, height = 0;
  if (*format == RasterFormat::tiff) {
    silenceLibtiff();
    TiffFile tiff(TIFFOpen(file.c_str(), "r"));
    std::uint32_t w = 0, h = 0;
    // TIFF sizes are unsigned 32-bit; larger ones would turn negative in the int fields of
    // RasterSize.
    if (tiff && TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w) == 1 &&
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h) == 1 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF) {
      width = static_cast<int>(w);
      height = static_cast<int>(h);
    }
  } else if (*format == RasterFormat::jpeg) {
    if (const auto size = jpegSize(file)) std::tie(width, height) = *size;
  } else {
    int components = 0;
    if (!stbi_info(file.c_str(), &width, &height, &components)) width = height = 0;
  }
  if (width <= 0 || height <= 0) {
    probe.error = file.string() + " is a damaged " + formatName(*format) + " file: its size cannot be read.";
    return probe;
  }
  probe.size = RasterSize{*format, width, height};
  return probe;
}

std::optional<std::string> tiffAsPng(const std::filesystem::path& file) {
  silenceLibtiff();
  TiffFile tiff(TIFFOpen(file.c_str(), "r"));
  if (!tiff) return std::nullopt;
  // A missing tag leaves its 0 in place, which the size test below refuses.
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
  // A plot embeds the raster whole; a huge one is shown as its frame instead.
  if (w == 0 || h == 0 || static_cast<std::uint64_t>(w) * h > (std::uint64_t{1} << 26)) return std::nullopt;
  // At most 2^26 pixels get this far (8192 by 8192 just passes). This buffer and rgba therefore
  // take up to 256 MiB each, and the row length w * 4 passed to stb fits an int.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  // Asks for the top row first, the order PNG stores; libtiff's plain RGBA call puts the bottom
  // row first. The final 0 lets decoding go on after a read error.
  if (!TIFFReadRGBAImageOriented(tiff.get(), w, h, pixels.data(), ORIENTATION_TOPLEFT, 0)) return std::nullopt;
  std::vector<unsigned char> rgba(pixels.size() * 4);
  // libtiff packs a pixel into one integer; its macros pick out the channels in the same way on
  // machines of either byte order.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgba[4 * i] = static_cast<unsigned char>(TIFFGetR(pixels[i]));
    rgba[4 * i + 1] = static_cast<unsigned char>(TIFFGetG(pixels[i]));
    rgba[4 * i + 2] = static_cast<unsigned char>(TIFFGetB(pixels[i]));
    rgba[4 * i + 3] = static_cast<unsigned char>(TIFFGetA(pixels[i]));
  }
  std::string png;
  // stb hands over the PNG in pieces through a plain function pointer, so the lambda captures
  // nothing and reaches the string through context.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, static_cast<int>(w), static_cast<int>(h), 4, rgba.data(),
                              static_cast<int>(w) * 4))
    return std::nullopt;
  return png;
}

} // namespace cadhost
