// White Gaussian noise of unit variance for the generator and the simulations built on
// it: Box-Muller on top of mt19937 rather than std::normal_distribution, so that a seed
// gives the same noise whatever standard library the tool is built with.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

class CGaussianNoise
{
public:
    explicit CGaussianNoise(uint32_t nSeed) : m_Engine(nSeed) {}

    double Next()
    {
        if (m_bHaveSpare)
        {
            m_bHaveSpare = false;
            return m_dSpare;
        }
        const double dRadius = std::sqrt(-2.0 * std::log(Uniform()));
        const double dAngle = 2.0 * std::numbers::pi * Uniform();
        m_dSpare = dRadius * std::sin(dAngle);
        m_bHaveSpare = true;
        return dRadius * std::cos(dAngle);
    }

private:
    // In (0, 1]: never 0, so the logarithm stays finite.
    double Uniform() { return (static_cast<double>(m_Engine()) + 1.0) / 4294967296.0; }

    std::mt19937 m_Engine;
    double m_dSpare = 0.0;
    bool m_bHaveSpare = false;
};
