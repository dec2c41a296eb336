// One picture in, the EAN/UPC symbols OpenCV's 1D detector reads out: one line per symbol,
// "TYPE:TEXT", like zbarimg prints. Exit 0 when something was read, 1 when nothing was, 2 when
// the picture could not be loaded. Used as a black box by bench/compare/compare.py.

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/barcode.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

const char* typeName(cv::barcode::BarcodeType type) {
  switch (type) {
    case cv::barcode::BarcodeType::EAN_8:
      return "EAN_8";
    case cv::barcode::BarcodeType::EAN_13:
      return "EAN_13";
    case cv::barcode::BarcodeType::UPC_A:
      return "UPC_A";
    case cv::barcode::BarcodeType::UPC_E:
      return "UPC_E";
    case cv::barcode::BarcodeType::UPC_EAN_EXTENSION:
      return "UPC_EAN_EXTENSION";
    default:
      return "NONE";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: opencv-barcode-scan PICTURE\n";
    return 2;
  }
  const cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
  if (picture.empty()) {
    std::cerr << argv[1] << ": cannot load the picture\n";
    return 2;
  }
  const cv::barcode::BarcodeDetector detector;
  std::vector<std::string> texts;
  std::vector<cv::barcode::BarcodeType> types;
  std::vector<cv::Point2f> corners;
  detector.detectAndDecode(picture, texts, types, corners);
  bool found = false;
  for (std::size_t i = 0; i < texts.size() && i < types.size(); ++i) {
    if (types[i] == cv::barcode::BarcodeType::NONE || texts[i].empty()) {
      continue;
    }
    std::cout << typeName(types[i]) << ':' << texts[i] << '\n';
    found = true;
  }
  return found ? 0 : 1;
}
