#include "engine/OneD/DataBar/RowRuns.h"

namespace tavoli::OneD::DataBar {

bool rowRunsOf(const Common::TBitArray& row, std::vector<int>& edges, std::vector<int>& runs) {
  const int size = row.Size();
  edges.clear();
  runs.clear();
  const bool firstDark = size > 0 && row.GetBit(0);
  bool dark = firstDark;
  for (int x = 0; x < size; dark = !dark) {
    const int next = dark ? row.getNextUnset(x) : row.getNextSet(x);
    edges.push_back(x);
    runs.push_back(next - x);
    x = next;
  }
  edges.push_back(size);
  return firstDark;
}

}  // namespace tavoli::OneD::DataBar
