#include "engine/HistoryRing.h"

HistoryRing::HistoryRing (int numRows) : history (numRows, 0), sum (Eigen::ArrayXd::Zero (numRows)) {}

void HistoryRing::recomputeSum()
{
    sum = history.cast<double>().rowwise().sum().array();
}

void HistoryRing::resize (int newSize)
{
    newSize = std::max (0, newSize);
    const auto oldSize = (int) history.cols();

    // The same size keeps everything as it is. The settings route hands the averaging time over
    // with every change of any setting, and re-summing all positions (2169 x 50 at the most)
    // would keep the bank's lock, which the audio thread waits for, for nothing.
    if (newSize == oldSize)
        return;

    history.conservativeResize (Eigen::NoChange, newSize);

    if (newSize > oldSize)
        history.rightCols (newSize - oldSize).setZero();

    if (newSize != 0)
        writeIndex %= newSize;

    recomputeSum();
}

void HistoryRing::pushAndAverage (Eigen::Ref<Eigen::ArrayXf> v) noexcept
{
    const auto k = (int) history.cols();

    if (k == 0)
        return;

    sum += v.cast<double>() - history.col (writeIndex).array().cast<double>();
    history.col (writeIndex) = v.matrix();
    writeIndex = (writeIndex + 1) % k;

    if (writeIndex == 0)
        recomputeSum();

    v = (sum / (double) k).cast<float>();
}
