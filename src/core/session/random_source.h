#pragma once

// The random generator a test is drawn with: a seam, so that tests can
// script its values, and the generator the program itself uses.

#include <QtGlobal>

#include <random>
#include <span>

namespace kvizard {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(quint64 value) = 0;
    // Uniform in [0, 1).
    virtual double next() = 0;
    // The next out.size() values, the same as that many calls of next()
    // would give. A full-bank draw takes about ten values per question, so
    // the generator fills a block at a time instead of one call per value.
    virtual void fill(std::span<double> out)
    {
        for (double &value : out)
            value = next();
    }
};

class Mt19937Random final : public RandomSource {
public:
    void seed(quint64 value) override;
    double next() override;
    void fill(std::span<double> out) override;

private:
    std::mt19937_64 engine_;
};

} // namespace kvizard
