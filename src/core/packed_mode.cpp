/*
 * Packed games use their own file extensions and XOR their data, either with one key byte or with
 * a four-byte key cycled by position. XOR undoes itself, so each function both scrambles and
 * unscrambles. The copy variants apply the same XOR to each piece that CopyGameFile hands over
 * while it moves a file.
 */
#include "core/packed_mode.h"

#include "platform/files.h"

namespace kb {

PackedMode packedMode;

// Sets the flag and replaces every media extension at once, so lookups after this call use the
// packed names.
void EnterPackedMode() {
  packedMode.packed = 1;
  packedMode.scenarioExt = ".st1";
  packedMode.pictureExt = ".sb1";
  packedMode.waveExt = ".sw1";
  packedMode.midiExt = ".sm1";
  packedMode.mp3Ext = ".sp3";
  packedMode.jpegExt = ".sj1";
  packedMode.movieExt = ".sa1";
}

void ScrambleBytes(std::string& data) {
  for (char& c : data) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kByteKey);
}

void ScrambleWords(std::string& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Key bytes go low byte first: byte 5 has 5 % 4 = 1, so it is XORed with bits 8 to 15 of
    // kWordKey.
    const auto keyByte = static_cast<std::uint8_t>(kWordKey >> (8 * (i % 4)));
    data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ keyByte);
  }
}

int ScrambleCopyBytes(std::string_view source, std::string_view target) {
  return CopyGameFile(source, target, [](char* bytes, std::size_t count, std::uint64_t) {
           for (std::size_t i = 0; i < count; ++i)
             bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ kByteKey);
         })
             ? 1
             : 0;
}

int ScrambleCopyWords(std::string_view source, std::string_view target) {
  CopyGameFile(source, target, [](char* bytes, std::size_t count, std::uint64_t offset) {
    for (std::size_t i = 0; i < count; ++i) {
      // Adding the piece's offset to i keeps each byte's key position the same as in ScrambleWords
      // on the whole file.
      const auto keyByte = static_cast<std::uint8_t>(kWordKey >> (8 * ((offset + i) % 4)));
      bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ keyByte);
    }
  });
  return 0;
}

int PlainCopy(std::string_view source, std::string_view target, std::uint64_t maxBytes) {
  // maxBytes is passed to CopyGameFile, and no transform is applied to the bytes.
  CopyGameFile(source, target, nullptr, maxBytes);
  return 0;
}

}  // namespace kb
