#pragma once
// The media-control commands: text commands such as "open se\pon.sw1 type
// waveaudio alias wsnd", "play wsnd", "status wsnd mode" and "close wsnd",
// carried out over player objects that sound in the one mixer.  Exactly
// the commands the sound commands send are understood:
//
//   open PATH type waveaudio|sequencer|MPEGVideo alias ALIAS
//   open cdaudio
//   set ALIAS time format ...          (accepted and ignored)
//   play ALIAS [from N [to M]]         (from 0 for files; tracks for cdaudio)
//   stop ALIAS / close ALIAS
//   status ALIAS mode                  ("playing" or "stopped")
//
// PATH is a game path, quoted or not; a path that begins with the game
// folder is taken inside it.  CD tracks are the files "cdaudio\trackNN" of
// the game folder with the extension ".ogg", ".flac", ".wav" or ".mp3" (two
// digits, as a ripped disc names them).  Every command sent is traced as a
// "media" event.
#include <string>
#include <string_view>

namespace kb {

// Results: 0 is success.
inline constexpr int kMediaOk = 0;
inline constexpr int kMediaUnknownCommand = 261;
inline constexpr int kMediaNoDisc = 262;         // no "cdaudio" folder
inline constexpr int kMediaUnknownDevice = 263;  // alias not open, or unknown type
inline constexpr int kMediaNoSoundFont = 266;    // the MIDI synthesiser has no sound font
inline constexpr int kMediaFileNotFound = 275;
inline constexpr int kMediaOutOfRange = 282;  // no such CD track
inline constexpr int kMediaAliasInUse = 289;
inline constexpr int kMediaBadFile = 296;  // the file cannot be played

// Carries out one command; reply receives the answer of "status" (else
// ""), at most 255 bytes.
int SendMediaCommand(std::string_view command, std::string& reply);
// The same, the reply dropped.
int SendMediaCommand(std::string_view command);
// A readable CP932 text for a result code.
std::string MediaErrorText(int code);

// Whether the device under this alias is open and its sound has ended (or
// never started).  Asks without sending a command; for the trace.
bool MediaDeviceSilent(std::string_view alias);
// The file the device under this alias plays ("" when none).
std::string MediaDeviceFile(std::string_view alias);

// Stops and closes every device (the end of the game).
void CloseAllMediaDevices();

}  // namespace kb
