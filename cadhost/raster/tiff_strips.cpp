/*
 * Presents an untiled TIFF as a libvips image whose pixels are fetched on demand. The header is
 * checked first, and null is returned for a layout the row arithmetic cannot handle. The accepted
 * layout then goes into one shared record that the region callbacks only read. Uncompressed rows
 * come straight from a shared descriptor at computed offsets. Compressed strips are decoded
 * through a libtiff handle and a one-strip buffer belonging to each libvips sequence, so the
 * callbacks need no lock. The image owns the shared record and frees it when it closes.
 */
#include "cadhost/raster/tiff_strips.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cadhost {
namespace {

// A strip larger than this (one compressed strip for the whole scan) is left to libvips.
constexpr tmsize_t kLargestStrip = tmsize_t{64} << 20;

// Returning 1 tells libtiff that the message is dealt with, so its global handlers are not called
// as well.
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* openQuietly(const std::string& file) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
  TIFF* tif = TIFFOpenExt(file.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  return tif;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// What every region of the image shares; freed with the image.
struct Layout {
  std::string file;
  // A value of 0 or more selects the uncompressed path in startReader and readRegion; at most one
  // of fd and held is open.
  int fd = -1;   // uncompressed: rows are read straight from the file
  int held = -1; // compressed: the file as it was opened, which each thread's handle reads
  std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
  std::size_t pixelBytes = 0, rowBytes = 0;
  bool swapped = false;              // 16-bit samples of the other byte order
  std::vector<std::uint64_t> offsets; // of the strips, uncompressed only

  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  ~Layout() {
    if (fd >= 0) close(fd);
    if (held >= 0) close(held);
  }
  // Where a thread opens its own handle: the held file through /proc, so that a file removed or
  // replaced under the same name meanwhile is still read as it was; its name where /proc is not.
  std::string handlePath() const {
    if (held >= 0) {
      std::string path = "/proc/self/fd/" + std::to_string(held);
      if (access(path.c_str(), R_OK) == 0) return path;
    }
    return file;
  }
};

// One thread's reader: its own libtiff handle and the strip it decoded last.
struct Reader {
  Tiff tif;
  std::vector<unsigned char> strip;
  // The strip number now in the buffer, or -1 for none; signed and wider than a strip number, so
  // that -1 matches no strip.
  std::int64_t loaded = -1;
};

// libvips calls this for each sequence of region requests and passes the result to readRegion as
// seq. An uncompressed file gets an empty Reader, because null would mean failure.
void* startReader(VipsImage*, void* a, void*) {
  const Layout& layout = *static_cast<const Layout*>(a);
  auto reader = std::make_unique<Reader>();
  if (layout.fd < 0) {
    reader->tif.reset(openQuietly(layout.handlePath()));
    if (!reader->tif) {
      vips_error("cadhost", "%s: cannot be read again", layout.file.c_str());
      return nullptr;
    }
    reader->strip.resize(static_cast<std::size_t>(TIFFStripSize(reader->tif.get())));
  }
  return reader.release();
}

int stopReader(void* seq, void*, void*) {
  delete static_cast<Reader*>(seq);
  return 0;
}

// The count is in bytes, not samples: a row of 100 RGB pixels of 16 bits passes 600.
void swapShorts(unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// Fills the region row by row, since neighbouring rows may lie in different strips. The rows need
// not be adjacent in the region's memory, so each address is asked for anew.
int readRegion(VipsRegion* out, void* seq, void* a, void*, gboolean*) {
  const Layout& layout = *static_cast<const Layout*>(a);
  Reader& reader = *static_cast<Reader*>(seq);
  const VipsRect& r = out->valid;
  const std::size_t left = static_cast<std::size_t>(r.left) * layout.pixelBytes;
  const std::size_t bytes = static_cast<std::size_t>(r.width) * layout.pixelBytes;
  for (int y = r.top; y < r.top + r.height; ++y) {
    auto* to = reinterpret_cast<unsigned char*>(VIPS_REGION_ADDR(out, r.left, y));
    const std::uint32_t strip = static_cast<std::uint32_t>(y) / layout.rowsPerStrip;
    // With 16 rows to a strip, row 35 lies in strip 2, and within is 35 - 32 = 3 rows of bytes.
    const std::size_t within = static_cast<std::size_t>(static_cast<std::uint32_t>(y) - strip * layout.rowsPerStrip) * layout.rowBytes;
    if (layout.fd >= 0) {
      const auto at = static_cast<off_t>(layout.offsets[strip] + within + left);
      // pread takes its own offset and leaves the descriptor's position alone, so threads can
      // share one descriptor.
      if (pread(layout.fd, to, bytes, at) != static_cast<ssize_t>(bytes)) {
        vips_error("cadhost", "%s: strip %u is cut short", layout.file.c_str(), strip);
        return -1;
      }
      // Only raw bytes need this; on the compressed path libtiff has already put the samples in
      // the machine's order.
      if (layout.swapped) swapShorts(to, bytes);
      continue;
    }
    if (reader.loaded != strip) {
      // Decoding overwrites the buffer even when it fails, so the old strip is forgotten first and
      // cannot be taken for valid at the next request.
      reader.loaded = -1;
      const tmsize_t got = TIFFReadEncodedStrip(reader.tif.get(), strip, reader.strip.data(),
                                                static_cast<tmsize_t>(reader.strip.size()));
      if (got < 0 || static_cast<std::size_t>(got) < within + left + bytes) {
        vips_error("cadhost", "%s: strip %u cannot be decoded", layout.file.c_str(), strip);
        return -1;
      }
      reader.loaded = strip;
    }
    std::memcpy(to, reader.strip.data() + within + left, bytes);
  }
  return 0;
}

void freeLayout(VipsImage*, void* a) {
  auto* layout = static_cast<Layout*>(a);
  delete layout;
}

// T must be exactly the type libtiff stores for the tag, as the value is written through an
// untyped pointer. An absent tag yields libtiff's default where it has one, otherwise the
// fallback.
template <typename T>
T field(TIFF* tif, ttag_t tag, T fallback) {
  T value = fallback;
  return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

} // namespace

VipsImage* stripReadImage(const std::filesystem::path& file) {
  const Tiff tif(openQuietly(file.string()));
  if (!tif || TIFFIsTiled(tif.get())) return nullptr;
  TIFF* t = tif.get();
  const auto bits = field<std::uint16_t>(t, TIFFTAG_BITSPERSAMPLE, 0);
  const auto samples = field<std::uint16_t>(t, TIFFTAG_SAMPLESPERPIXEL, 0);
  const auto format = field<std::uint16_t>(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  const auto planes = field<std::uint16_t>(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  const auto orientation = field<std::uint16_t>(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  const auto compression = field<std::uint16_t>(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  std::uint16_t photometric = 0;
  if (TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) != 1) return nullptr;
  // Grey and RGB, each with an alpha or without, as libvips itself would read them.
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
  const bool rgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
  if ((!grey && !rgb) || (bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT ||
      planes != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT)
    return nullptr;
  auto layout = std::make_unique<Layout>();
  layout->file = file.string();
  layout->width = field<std::uint32_t>(t, TIFFTAG_IMAGEWIDTH, 0);
  layout->height = field<std::uint32_t>(t, TIFFTAG_IMAGELENGTH, 0);
  // A file without this tag gets libtiff's very large default, meaning one strip for everything;
  // the limit brings it down to the height and keeps the rounding-up sum below from overflowing.
  layout->rowsPerStrip = std::min(field<std::uint32_t>(t, TIFFTAG_ROWSPERSTRIP, 0), layout->height);
  layout->pixelBytes = static_cast<std::size_t>(samples) * bits / 8;
  layout->rowBytes = layout->pixelBytes * layout->width;
  // The limits let both sizes fit the int that libvips uses. The scanline comparison makes sure
  // that libtiff's rows are as long as rowBytes, on which each offset in readRegion is built.
  if (layout->width == 0 || layout->height == 0 || layout->rowsPerStrip == 0 || layout->width > VIPS_MAX_COORD ||
      layout->height > VIPS_MAX_COORD || static_cast<std::size_t>(TIFFScanlineSize64(t)) != layout->rowBytes)
    return nullptr;
  const std::uint32_t strips = TIFFNumberOfStrips(t);
  // Rounded up for a short last strip: 100 rows at 16 to a strip need (100 + 15) / 16 = 7 strips.
  if (strips < (layout->height + layout->rowsPerStrip - 1) / layout->rowsPerStrip) return nullptr;
  // Each reader keeps a whole decoded strip in memory, so the limit applies to compressed files
  // only; uncompressed ones are read by the row.
  if (compression != COMPRESSION_NONE && TIFFStripSize(t) > kLargestStrip) return nullptr;
  if (compression != COMPRESSION_NONE) {
    layout->held = open(layout->file.c_str(), O_RDONLY | O_CLOEXEC);
    if (layout->held < 0) return nullptr;
  }
  if (compression == COMPRESSION_NONE) {
    // Each strip holds its rows whole, one after the other, where its offset says.
    std::uint64_t* offsets = nullptr;
    std::uint64_t* sizes = nullptr;
    if (TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) != 1 || TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &sizes) != 1 ||
        !offsets || !sizes)
      return nullptr;
    for (std::uint32_t s = 0; s < strips; ++s) {
      // For 100 rows at 16 to a strip, strip 6 has 100 - 96 = 4 rows. The inner minimum gives
      // surplus strips 0 rows instead of letting the unsigned subtraction wrap.
      const std::uint32_t rows = std::min(layout->rowsPerStrip, layout->height - std::min(layout->height, s * layout->rowsPerStrip));
      if (sizes[s] < rows * layout->rowBytes) return nullptr;
    }
    // Copied because the array belongs to the libtiff handle, which closes when this function
    // returns.
    layout->offsets.assign(offsets, offsets + strips);
    layout->swapped = bits == 16 && TIFFIsByteSwapped(t);
    layout->fd = open(layout->file.c_str(), O_RDONLY | O_CLOEXEC);
    if (layout->fd < 0) return nullptr;
  }
  VipsImage* image = vips_image_new();
  const VipsInterpretation interpretation =
      grey ? (bits == 16 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
           : (bits == 16 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
  vips_image_init_fields(image, static_cast<int>(layout->width), static_cast<int>(layout->height), samples,
                         bits == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, interpretation, 1, 1);
  // Whole rows are what a strip gives.
  if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr) != 0) {
    g_object_unref(image);
    return nullptr;
  }
  // Ownership passes to the image here: from now on dropping the image frees the layout through
  // the close signal, on the failure path below too. Until this line the unique_ptr frees it.
  Layout* shared = layout.release();
  g_signal_connect(image, "close", G_CALLBACK(freeLayout), shared);
  // This only attaches the callbacks; pixels are read later, when a region is asked for.
  if (vips_image_generate(image, startReader, readRegion, stopReader, shared, nullptr) != 0) {
    g_object_unref(image);
    return nullptr;
  }
  return image;
}

} // namespace cadhost
