#pragma once
// Run-length encoding in the RunLengthDecode format of PDF: a length byte 0 to 127 is followed by that many
// plus one literal bytes; a length byte 129 to 255 by one byte repeated 257 minus the length byte times.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vermalto {

// The encoded bytes, without the end-of-data byte 128.
std::vector<std::uint8_t> RunLengthEncode(const std::vector<std::uint8_t>& input);

// How many bytes equal to value follow from position start on, at most 127.
std::size_t CountRun(const std::vector<std::uint8_t>& input, std::size_t start, std::uint8_t value);

}  // namespace vermalto
