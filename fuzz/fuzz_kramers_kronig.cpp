// libFuzzer target: the Kramers-Kronig test on any numbers. The bytes are
// read as (frequency, Z', Z'') triples of doubles after two option bytes.
// A spectrum is either refused with a message or tested with finite fitted
// values, residuals and mu, M within its limit, and a verdict.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/fitting/kramers_kronig.h"
#include "fuzz_checks.h"

using quellon::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    quellon::KkOptions o;
    o.fit = static_cast<quellon::KkFit>(data[0] % 3);
    o.capacitance = (data[0] & 4) != 0;
    o.maxM = 1 + data[1] % 60;
    o.cutoff = (data[0] >> 3) / 31.0;
    data += 2;
    size -= 2;
    const std::size_t n = std::min<std::size_t>(size / (3 * sizeof(double)), 200);
    std::vector<double> f(n), re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v[3];
        std::memcpy(v, data + i * sizeof v, sizeof v);
        f[i] = v[0];
        re[i] = v[1];
        im[i] = v[2];
    }
    const quellon::KkResult r = quellon::kramersKronig(f, re, im, o);
    if (!r.ok) {
        check(!r.message.empty(), "a refusal without a message");
        return 0;
    }
    check(r.m >= 1 && r.m <= o.maxM, "M outside 1..maxM");
    check(std::isfinite(r.mu) && r.mu <= 1.0, "mu not finite or above 1");
    check(r.residualRe.size() == n && r.residualIm.size() == n, "one residual per point");
    for (std::size_t i = 0; i < n; ++i)
        check(std::isfinite(r.residualRe[i]) && std::isfinite(r.residualIm[i]) &&
                  std::isfinite(r.fitRe[i]) && std::isfinite(r.fitIm[i]),
              "a residual or fitted value is not finite");
    check(!r.verdict.empty(), "no verdict");
    return 0;
}
