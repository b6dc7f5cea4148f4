#pragma once
// Frames as files: PNG writing for headless shots, and the CRC-32 that the
// trace gives for every presented frame.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kb {

// A PNG file of 8-bit R, G, B rows; empty when it cannot be made.
std::string EncodePng(const std::uint8_t* rgb, int width, int height);
// Made whole in memory, then written under a private name beside hostPath
// and renamed over it: a run killed meanwhile never leaves half a picture.
bool WritePng(const std::string& hostPath, const std::uint8_t* rgb, int width, int height);
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

}  // namespace kb
