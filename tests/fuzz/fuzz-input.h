#pragma once

// Splitting one fuzzer input into several texts: the input's pieces
// between NUL bytes, in order; missing pieces are empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcc::fuzz {

inline std::vector<std::string> pieces(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string> out(count);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i < count && !rest.empty(); i++) {
        size_t end = rest.find('\0');
        out[i] = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return out;
}

}  // namespace tcc::fuzz
