#include "documents/runlength.h"

namespace vermalto {

namespace {
// No literal run open; any state above 127 means the same.
constexpr int kNoLiteral = 128;
}  // namespace

std::size_t CountRun(const std::vector<std::uint8_t>& input, std::size_t start, std::uint8_t value) {
    std::size_t count = 0;
    while (count < 127 && start + count < input.size() && input[start + count] == value)
        ++count;
    return count;
}

std::vector<std::uint8_t> RunLengthEncode(const std::vector<std::uint8_t>& input) {
    std::vector<std::uint8_t> out(input.size() * 128 / 127 + 2);
    std::size_t written = 0;
    int state = kNoLiteral;  // while a literal run is open: its length minus one
    std::size_t literalAt = 0;

    const auto closeLiteral = [&] {
        if (state < kNoLiteral) out[literalAt] = static_cast<std::uint8_t>(state);
    };

    std::size_t pos = 0;
    while (pos < input.size()) {
        const std::uint8_t b = input[pos];
        const std::size_t run = 1 + CountRun(input, pos + 1, b);
        if (state < 126 && run == 2) {
            // A pair inside a literal run costs less as literal bytes than as a run of its own.
            out[written++] = b;
            out[written++] = b;
            state += 2;
            pos += 2;
        } else if (run > 1) {
            closeLiteral();
            state = 257 - static_cast<int>(run);
            out[written++] = static_cast<std::uint8_t>(state);
            out[written++] = b;
            pos += run;
        } else {
            if (state < 127) {
                out[written++] = b;
                ++state;
            } else {
                closeLiteral();
                literalAt = written++;
                out[written++] = b;
                state = 0;
            }
            ++pos;
        }
    }
    closeLiteral();
    out.resize(written);
    return out;
}

}  // namespace vermalto
