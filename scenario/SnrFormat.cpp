/*
 * XORs data in 32-byte blocks with the hex MD5 of the title plus the block number, so applying it
 * twice restores the bytes.
 */
#include "scenario/SnrFormat.h"

#include <cstdio>
#include <string>

#include "scenario/MD5.h"

namespace snr {

void Scramble(uint8_t* data, size_t size, const char* title) {
    std::string key = title ? title : "";
    const size_t titleSize = key.size();
    CMD5 md5;
    char number[24];
    for (size_t block = 0; block * 32 < size; ++block) {
        std::snprintf(number, sizeof number, "%zu", block);
        // Cuts off the previous block's number, so block 12's key is the title followed by "12".
        key.resize(titleSize);
        key += number;
        md5.setPlainText(key.c_str());
        const char* hex = md5.getMD5Digest();
        const size_t start = block * 32;
        const size_t n = size - start < 32 ? size - start : 32;
        for (size_t j = 0; j < n; ++j) data[start + j] ^= static_cast<uint8_t>(hex[j]);
    }
}

}  // namespace snr
