// ArrivingAssets: the assets the page fetches behind the first frame. The game is told their
// names before it starts, so that it waits for them instead of missing them (FileUtils), and
// when the page has put them in the file system.
#pragma once

#include <string>

namespace web {

// Asks the page which asset files are still on their way and hands their names to FileUtils.
void expectArrivingAssets();

// The fingerprint of the assets folder the page's packs were made from (zellivan.files.json):
// the packs change the pictures' bytes, not what the game reads from them.
std::string packedAssetsFingerprint();

}  // namespace web
