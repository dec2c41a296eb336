// The PDF renderer module, found beside the program or library that reads the PDF or where it
// was installed, and opened for as long as a document is read.
#pragma once

#include "imageio/Pdf/RendererInterface.h"

namespace tavoli::imageio {

// The module's file name, in every place it is looked for.
inline constexpr const char* kPdfRendererFile = "tavoli-pdf.so";

// Opens the module: first beside the file holding this code (a build tree's programs, the Python
// package), then in its tavoli/ folder (an installed shared library), then in <libdir>/tavoli
// relative to it (an installed program, wherever the prefix was moved), then in the folder it
// was installed to. The module stays loaded once opened (poppler keeps process-wide state), so a
// second document costs nothing more. Throws EImageLoadError "cannot load the PDF renderer: ..."
// naming the places tried when none gives a module of this version.
class TPdfRendererModule final {
 public:
  TPdfRendererModule();
  TPdfRendererModule(const TPdfRendererModule&) = delete;
  TPdfRendererModule& operator=(const TPdfRendererModule&) = delete;
  ~TPdfRendererModule();

  [[nodiscard]] const TavoliPdfRenderer& renderer() const noexcept { return *FRenderer; }

 private:
  void* FHandle = nullptr;
  const TavoliPdfRenderer* FRenderer = nullptr;
};

}  // namespace tavoli::imageio
