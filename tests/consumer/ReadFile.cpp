// A program as a user of the installed library writes it: load a picture file, print the text
// of every symbol in it. Built by both consumer projects (CMake package and pkg-config).
#include <cstdio>
#include <string>

#include <tavoli/ImageIO.h>
#include <tavoli/ReadBarcodes.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
    return 2;
  }
  try {
    int found = 0;
    tavoli::forEachPage(argv[1], [&found](const tavoli::Image& image) {
      for (const tavoli::Barcode& barcode : tavoli::readBarcodes(image.view())) {
        std::printf("page %d: %s: %s\n", image.page,
                    std::string(tavoli::barcodeFormatName(barcode.format)).c_str(),
                    barcode.text.c_str());
        ++found;
      }
    });
    return found > 0 ? 0 : 1;
  } catch (const tavoli::ImageLoadError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
