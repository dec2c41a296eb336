# The fuzz targets, by name: fuzz/CMakeLists.txt builds fuzz_<name> for each, writes the list to
# <build>/fuzz-targets.txt for fuzz/run-fuzzers.sh, and the unit tests check that
# fuzz/FuzzTargets.h has a body for exactly these.
set(TAVOLI_FUZZ_TARGETS
  image jpeg png gif tiff webp pam pdf scan read qr_bitstream qr_decoder dm_bitstream dm_decoder reedsolomon oned_row
  pdf417_bitstream pdf417_rows databar_row)
