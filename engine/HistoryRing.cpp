#include "engine/HistoryRing.h"

HistoryRing::HistoryRing (int numRows) : history (numRows, 0) {}

void HistoryRing::resize (int newSize)
{
    newSize = std::max (0, newSize);
    const auto oldSize = (int) history.cols();
    history.conservativeResize (Eigen::NoChange, newSize);

    if (newSize > oldSize)
        history.rightCols (newSize - oldSize).setZero();

    if (newSize != 0)
        writeIndex %= newSize;
}

void HistoryRing::pushAndAverage (Eigen::Ref<Eigen::ArrayXf> v) noexcept
{
    const auto k = (int) history.cols();

    if (k == 0)
        return;

    history.col (writeIndex) = v.matrix();
    writeIndex = (writeIndex + 1) % k;
    v = history.rowwise().sum().array() / (float) k;
}
