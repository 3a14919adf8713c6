#pragma once

#include <Eigen/Core>

/**
    A ring of up to K vectors of N floats that averages what it holds.

    Used for the moving average of the interval levels: every push replaces the oldest vector
    and yields the element-wise mean over all K positions, including positions never written
    since the last resize (they are zero).
*/
class HistoryRing
{
public:
    explicit HistoryRing (int numRows = 0);

    /** Changes the number of positions to newSize (message thread; allocates). The same size
        changes nothing. Positions 0 .. min(K, newSize) - 1 keep their values, new ones are zero. */
    void resize (int newSize);

    /** Stores v at the write position and replaces v by the mean over all positions.
        With no positions, v is left as it is. Allocates nothing; costs O(N), since the sum over
        the positions is kept in double precision as it changes and recomputed in full once per
        turn of the ring, so it never drifts from the plain sum. */
    void pushAndAverage (Eigen::Ref<Eigen::ArrayXf> v) noexcept;

    int size() const noexcept { return (int) history.cols(); }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    void recomputeSum();

    Eigen::MatrixXf history; // one column per position, each column a contiguous vector of N
    Eigen::ArrayXd sum;      // sum over the positions, per element
    int writeIndex = 0;
};
