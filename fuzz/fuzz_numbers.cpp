// libFuzzer target: number reading against the C library. parseDoublePrefix
// must give strtod's value to the bit (and its length), and the "%e"/"%f"
// writers printf's text for any double read that way.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/common/number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 80) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return 0;
    char* stop = nullptr;
    const double expected = std::strtod(text.c_str(), &stop);
    std::size_t consumed = 0;
    const double got = quellon::parseDoublePrefix(text, consumed);
    const bool same =
        std::isnan(expected) ? std::isnan(got) : std::memcmp(&expected, &got, sizeof got) == 0;
    if (!same || consumed != static_cast<std::size_t>(stop - text.c_str())) {
        std::fprintf(stderr, "'%s': strtod %.17g (%td), ours %.17g (%zu)\n", text.c_str(), expected,
                     stop - text.c_str(), got, consumed);
        std::abort();
    }
    if (std::isfinite(got)) {
        for (int precision : {3, 6}) {
            std::string e, f;
            quellon::appendE(e, got, precision);
            if (e != quellon::formatC("%.*e", precision, got)) std::abort();
            if (std::fabs(got) < 1e15) {
                quellon::appendF(f, got, precision);
                if (f != quellon::formatC("%.*f", precision, got)) std::abort();
            }
        }
    }
    return 0;
}
