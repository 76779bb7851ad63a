// The pixels of a stripped TIFF as a libvips image that reads, for each region asked of it,
// only the strips under the region through libtiff (and, uncompressed, only the bytes under
// it). libvips's own loader reads strips in order only: asked for a region anywhere it decodes
// the whole file once into a temporary file first.
#pragma once

#include <vips/vips.h>

#include <filesystem>

namespace cadhost {

// A new image (the caller unrefs it), or null for a file this reader leaves to libvips: tiled,
// planes apart, other than 8 or 16 bits of unsigned samples in grey or RGB (with an alpha),
// turned by an orientation tag, or with strips too large to decode one at a time.
VipsImage* stripReadImage(const std::filesystem::path& file);

} // namespace cadhost
