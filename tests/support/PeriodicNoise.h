#pragma once

#include <cmath>
#include <complex>
#include <random>
#include <vector>

/**
    Noise that repeats with a period of a power of two samples, made from its spectrum: every
    frequency bin between DC and Nyquist gets a random phase and a chosen amplitude (1/sqrt(f)
    for pink noise, constant for white), and an inverse FFT of its own makes the samples. The
    power in any frequency band is then known exactly from the bins, independently of any
    filter: the ideal band power a band-pass should read.
*/
class PeriodicNoise
{
public:
    enum class Colour
    {
        white,
        pink
    };

    /** period: a power of two; rms: the noise's RMS level. */
    PeriodicNoise (Colour colour, double sampleRate, int period, double rms, unsigned seed = 7)
        : rate (sampleRate), binPower ((size_t) period / 2 + 1, 0.0), samples ((size_t) period)
    {
        std::vector<std::complex<double>> spectrum ((size_t) period);
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> phase (0.0, 2.0 * pi);

        for (int k = 1; k < period / 2; ++k)
        {
            const double f = k * sampleRate / period;
            const double amplitude = colour == Colour::pink ? 1.0 / std::sqrt (f) : 1.0;
            spectrum[(size_t) k] = std::polar (amplitude, phase (rng));
            spectrum[(size_t) (period - k)] = std::conj (spectrum[(size_t) k]);
        }

        inverseFft (spectrum);
        double sumSquares = 0.0;

        for (const auto& s : spectrum)
            sumSquares += s.real() * s.real();

        const double scale = rms / std::sqrt (sumSquares / period);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (spectrum[i].real() * scale);

        // The transform has no 1 / L: a bin and its conjugate make a sinusoid of amplitude
        // 2 |X_k|, whose power is 2 |X_k|^2, times the scaling above.
        for (int k = 1; k < period / 2; ++k)
        {
            const double f = k * sampleRate / period;
            const double amplitude = colour == Colour::pink ? 1.0 / std::sqrt (f) : 1.0;
            binPower[(size_t) k] = 2.0 * amplitude * amplitude * scale * scale;
        }
    }

    const std::vector<float>& getSamples() const noexcept { return samples; }
    int getPeriod() const noexcept { return (int) samples.size(); }

    /** The noise's power in [low, high) Hz: the sum of its bins there. */
    double bandPower (double low, double high) const noexcept
    {
        double sum = 0.0;
        const auto period = (double) samples.size();

        for (size_t k = 1; k < binPower.size(); ++k)
        {
            const double f = (double) k * rate / period;

            if (f >= low && f < high)
                sum += binPower[k];
        }

        return sum;
    }

private:
    static constexpr double pi = 3.14159265358979323846;

    /** In-place radix-2 inverse DFT without the 1/L factor. */
    static void inverseFft (std::vector<std::complex<double>>& x)
    {
        const size_t n = x.size();

        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;

            for (; j & bit; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (x[i], x[j]);
        }

        for (size_t length = 2; length <= n; length <<= 1)
        {
            const auto step = std::polar (1.0, 2.0 * pi / (double) length);

            for (size_t start = 0; start < n; start += length)
            {
                std::complex<double> w (1.0, 0.0);

                for (size_t k = 0; k < length / 2; ++k)
                {
                    const auto a = x[start + k], b = x[start + k + length / 2] * w;
                    x[start + k] = a + b;
                    x[start + k + length / 2] = a - b;
                    w *= step;
                }
            }
        }
    }

    double rate;
    std::vector<double> binPower;
    std::vector<float> samples;
};
