/*
 * Finds the PDF renderer's shared object, opens it and keeps the table its entry point returns.
 * The constructor tries the candidate folders in turn and stops at the first module of the
 * expected version, collecting the rejected paths for the exception it throws when none fits. The
 * destructor gives the handle back.
 */
#include "imageio/Pdf/RendererModule.h"

#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

namespace {

// The folders to look in, in order (see the class comment).
std::vector<std::filesystem::path> moduleFolders() {
  std::vector<std::filesystem::path> folders;
  Dl_info info{};
  // The address of a function defined here makes dladdr name the program or library holding this
  // code; if that fails, only the installed folder is searched.
  if (dladdr(reinterpret_cast<const void*>(&moduleFolders), &info) != 0 &&
      info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical(info.dli_fname, error);
    if (!error) {
      folders.push_back(self.parent_path());
      folders.push_back(self.parent_path() / "tavoli");
      folders.push_back(self.parent_path() / TAVOLI_PDF_MODULE_FROM_BINDIR);
    }
  }
  folders.emplace_back(TAVOLI_PDF_MODULE_DIR);
  return folders;
}

}  // namespace

TPdfRendererModule::TPdfRendererModule() {
  std::string tried;
  for (const std::filesystem::path& folder : moduleFolders()) {
    const std::filesystem::path file = folder / kPdfRendererFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      tried += (tried.empty() ? "" : ", ") + file.string();
      continue;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
      const char* reason = dlerror();
      tried += (tried.empty() ? "" : ", ") + file.string() + " (" +
               (reason != nullptr ? reason : "cannot open") + ")";
      continue;
    }
    const auto entry =
        reinterpret_cast<TavoliPdfRendererEntry>(dlsym(handle, kTavoliPdfRendererEntry));
    const TavoliPdfRenderer* renderer = entry != nullptr ? entry() : nullptr;
    if (renderer == nullptr || renderer->version != kTavoliPdfRendererVersion) {
      // Gives back this candidate's handle before the next is tried; a module without the entry
      // point also lands here.
      dlclose(handle);
      tried += (tried.empty() ? "" : ", ") + file.string() + " (another version)";
      continue;
    }
    FHandle = handle;
    FRenderer = renderer;
    return;
  }
  throw EImageLoadError("cannot load the PDF renderer: tried " + tried);
}

TPdfRendererModule::~TPdfRendererModule() {
  // Runs only after the constructor succeeded, so the handle is never null; RTLD_NODELETE keeps
  // the module mapped.
  dlclose(FHandle);
}

}  // namespace tavoli::imageio
