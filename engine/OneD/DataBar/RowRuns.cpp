/*
 * Walks a row from one colour change to the next, filling both lists in step.
 */
#include "engine/OneD/DataBar/RowRuns.h"

namespace tavoli::OneD::DataBar {

bool TMeasuredRow::measure(const Common::TBitArray& row) {
  const int size = row.Size();
  const bool resized = size != width;
  width = size;
  edges.clear();
  runs.clear();
  firstDark = size > 0 && row.GetBit(0);
  bool dark = firstDark;
  for (int x = 0; x < size; dark = !dark) {
    const int next = dark ? row.getNextUnset(x) : row.getNextSet(x);
    edges.push_back(x);
    runs.push_back(next - x);
    x = next;
  }
  // Lets run i span edges[i] to edges[i + 1], the last run included.
  edges.push_back(size);
  return resized;
}

}  // namespace tavoli::OneD::DataBar
