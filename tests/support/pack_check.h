#pragma once
// The suite's packing check (KB_PACK_CHECK=1 in the environment, set for
// the second pass): every plain game a test runs headless is also packed
// with kataribedori-pack and run with the same script, and the two traces
// must tell the same story.  What only plain mode does is set aside: its
// start-up notice and colour question (with the answers the script queued
// for them), and the frames when that question chose 24-bit colour; file
// names are compared without their packed extensions.
#include <memory>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace kbtest {

class PackCheck {
 public:
  // Packs the game when the check is on and the folder is a plain game
  // the packer takes whole; null otherwise.  Called before the plain run,
  // which may write into the game folder.
  static std::unique_ptr<PackCheck> Begin(const std::string& executable, const std::string& gameFolder);
  // Runs the packed copy and reports a difference from the plain run as a
  // test failure.
  void Compare(const std::string& script, const std::vector<std::string>& extraArgs, const RunResult& plain);

 private:
  std::string PackedFolder() const {
    return work_.path() + "/" + plainFolder_.substr(plainFolder_.find_last_of('/') + 1);
  }
  std::string executable_, plainFolder_;
  TempFolder work_{"kbpack"};
};

}  // namespace kbtest
