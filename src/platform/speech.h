#pragma once
// Self-voicing: text spoken through the system's speech service
// (speech-dispatcher).  Its client library is loaded when speech is first
// asked for, so a system without it runs as before; speaking never waits:
// a thread of its own connects and hands the text over.  A new text cuts
// off the one still being spoken.
#include <string>

namespace kb {

// Speaks UTF-8 text in a language ("ja", "en").  False when the speech
// service cannot be used (said once on standard error).
bool Speak(const std::string& utf8, const std::string& language);
// Stops what is being spoken.
void StopSpeaking();
// Hands over what is still queued (waiting up to a few seconds) and
// closes the connection; called at the end of the run.
void EndSpeech();

}  // namespace kb
