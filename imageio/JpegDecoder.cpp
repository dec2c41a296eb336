#include "imageio/JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "imageio/ExifOrientation.h"
#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

// A progressive file may repeat scans without end, each pass over the whole coefficient buffer;
// real encoders write a dozen or so.
constexpr int kMaxScans = 500;

enum class Failure : std::uint8_t { None, Library, Truncated, TooManyScans };

// Everything libjpeg touches, kept in plain C structures: libjpeg leaves a failing call by
// longjmp, which must not skip any C++ destructor. Zero-initialised, so destroying it is safe
// even when creation failed half way.
struct JpegSession {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errorManager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  Failure failure;
  bool created;
  char message[JMSG_LENGTH_MAX];
};

JpegSession& sessionOf(j_common_ptr cinfo) noexcept {
  return *static_cast<JpegSession*>(cinfo->client_data);
}

// libjpeg's default handler would print the message and call exit().
[[noreturn]] void onError(j_common_ptr cinfo) {
  JpegSession& session = sessionOf(cinfo);
  (*cinfo->err->format_message)(cinfo, session.message);
  session.failure = Failure::Library;
  std::longjmp(session.jump, 1);
}

// Traces and warnings stay off stderr. Running out of data before the end-of-image marker is
// only a warning to libjpeg, which then invents the marker and leaves the missing rows grey;
// here it ends the decode at once, which also keeps a short file that declares a large picture
// from costing a full decode.
void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    JpegSession& session = sessionOf(cinfo);
    session.failure = Failure::Truncated;
    std::longjmp(session.jump, 1);
  }
}

void onProgress(j_common_ptr cinfo) {
  JpegSession& session = sessionOf(cinfo);
  if (session.cinfo.input_scan_number > kMaxScans) {
    session.failure = Failure::TooManyScans;
    std::longjmp(session.jump, 1);
  }
}

bool isCmyk(J_COLOR_SPACE space) noexcept {
  return space == JCS_CMYK || space == JCS_YCCK;
}

// Reads the header and settles the output format. Only trivially destructible locals live here.
Failure readHeader(JpegSession* session, const std::uint8_t* data, std::size_t size) {
  if (setjmp(session->jump) != 0) {
    return session->failure;
  }
  jpeg_create_decompress(&session->cinfo);
  session->created = true;
  jpeg_mem_src(&session->cinfo, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&session->cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&session->cinfo, TRUE);
  // libjpeg turns YCCK into CMYK itself; everything else it can turn into BGR directly.
  session->cinfo.out_color_space = isCmyk(session->cinfo.jpeg_color_space) ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&session->cinfo);
  return Failure::None;
}

// Photoshop writes CMYK with an Adobe APP14 marker and every sample inverted (255 means no ink);
// other writers store ink directly. Without a colour profile, each RGB channel is the light left
// by its complementary ink and by black.
void cmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, std::size_t width,
                  bool inverted) noexcept {
  for (std::size_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const std::uint32_t flip = inverted ? 0u : 255u;
    const std::uint32_t cyanLeft = cmyk[0] ^ flip;
    const std::uint32_t magentaLeft = cmyk[1] ^ flip;
    const std::uint32_t yellowLeft = cmyk[2] ^ flip;
    const std::uint32_t blackLeft = cmyk[3] ^ flip;
    bgr[0] = static_cast<std::uint8_t>((yellowLeft * blackLeft + 127u) / 255u);
    bgr[1] = static_cast<std::uint8_t>((magentaLeft * blackLeft + 127u) / 255u);
    bgr[2] = static_cast<std::uint8_t>((cyanLeft * blackLeft + 127u) / 255u);
  }
}

// Decodes every row into `pixels` (rows of `stride` bytes); CMYK rows pass through `cmykRow`.
Failure readPixels(JpegSession* session, std::uint8_t* pixels, std::size_t stride,
                   std::uint8_t* cmykRow) {
  if (setjmp(session->jump) != 0) {
    return session->failure;
  }
  jpeg_decompress_struct* cinfo = &session->cinfo;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    std::uint8_t* target = pixels + std::size_t{cinfo->output_scanline} * stride;
    JSAMPROW row = cmykRow != nullptr ? cmykRow : target;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
      // A memory source never suspends, so no row means the data ran out.
      session->failure = Failure::Truncated;
      return session->failure;
    }
    if (cmykRow != nullptr) {
      cmykRowToBgr(cmykRow, target, cinfo->output_width, cinfo->saw_Adobe_marker != 0);
    }
  }
  // Reads on to the end-of-image marker, so that a file is judged complete by the same rule
  // whether or not the last rows' decoding happened to look ahead that far.
  jpeg_finish_decompress(cinfo);
  return Failure::None;
}

class SessionGuard {
 public:
  explicit SessionGuard(JpegSession& session) : FSession(session) {}

  ~SessionGuard() {
    if (FSession.created) {
      jpeg_destroy_decompress(&FSession.cinfo);
    }
  }

  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

 private:
  JpegSession& FSession;
};

[[noreturn]] void throwFailure(const JpegSession& session) {
  switch (session.failure) {
    case Failure::Truncated:
      throw EImageLoadError("truncated JPEG data");
    case Failure::TooManyScans:
      throw EImageLoadError("invalid JPEG data: more than " + std::to_string(kMaxScans) + " scans");
    default:
      throw EImageLoadError(std::string("invalid JPEG data: ") + session.message);
  }
}

int orientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) {
      const int orientation = exifOrientation({marker->data, marker->data_length});
      if (orientation != 1) {
        return orientation;
      }
    }
  }
  return 1;
}

}  // namespace

Platform::TBitmap decodeJpeg(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  JpegSession session{};
  session.cinfo.err = jpeg_std_error(&session.errorManager);
  session.errorManager.error_exit = onError;
  session.errorManager.emit_message = onMessage;
  session.progress.progress_monitor = onProgress;
  session.cinfo.client_data = &session;
  const SessionGuard guard(session);

  if (readHeader(&session, bytes.data(), bytes.size()) != Failure::None) {
    throwFailure(session);
  }
  session.cinfo.progress = &session.progress;
  const jpeg_decompress_struct& cinfo = session.cinfo;
  checkPictureSize(cinfo.output_width, cinfo.output_height, options);
  const bool cmyk = cinfo.out_color_space == JCS_CMYK;
  if (cinfo.output_components != (cmyk ? 4 : 3)) {
    throw EImageLoadError("invalid JPEG data: unexpected number of colour components");
  }
  // Saved markers live until jpeg_finish_decompress.
  const int orientation = orientationOf(cinfo);
  Platform::TBitmap bitmap = makeBitmap(cinfo.output_width, cinfo.output_height);
  std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{4} * cinfo.output_width : 0);
  if (readPixels(&session, bitmap.pixels().data(), bitmap.rowStride(),
                 cmyk ? cmykRow.data() : nullptr) != Failure::None) {
    throwFailure(session);
  }
  return applyOrientation(std::move(bitmap), orientation);
}

}  // namespace tavoli::imageio
