// A 64-bit fingerprint of bytes (FNV-1a), taken piece by piece: the checksum
// of the checkpoint's text, and of the output kept beside it as it grows.
#pragma once

#include <cstdint>
#include <string_view>

namespace egyptiens {

constexpr std::uint64_t empreinte_vide = 0xcbf29ce484222325ULL;

// The fingerprint of the bytes `h` was taken over, followed by `s`.
inline std::uint64_t empreinte(std::string_view s, std::uint64_t h = empreinte_vide) {
  for (const unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

}  // namespace egyptiens
