// PDF documents through the renderer module (poppler): each page rendered as a picture at the
// resolution asked for.
#pragma once

#include <cstdint>
#include <span>

#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Renders the pages of a PDF document held in memory at options.dpi (1 to 2400) and hands each
// to `sink`, numbered from 1; only the first when `firstPageOnly`. A page's size in pixels is
// checked against the limits before it is rendered. Throws EImageLoadError: "invalid PDF data",
// "encrypted PDF", "PDF without pages", "PDF of N pages exceeds the limit of M pages" (before
// any page is rendered), "cannot render PDF page N", "PDF resolution ... is outside 1 to 2400
// dpi", a size error of checkPictureSize, or "cannot load the PDF renderer: ..." when the module
// is missing.
void decodePdf(std::span<const std::uint8_t> bytes, const LoadOptions& options, bool firstPageOnly,
               const PageSink& sink);

}  // namespace tavoli::imageio
