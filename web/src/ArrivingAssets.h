// ArrivingAssets: the assets the page fetches behind the first frame. The game is told their
// names before it starts, so that it waits for them instead of missing them (FileUtils), and
// when the page has put them in the file system.
#pragma once

namespace web {

// Asks the page which asset files are still on their way and hands their names to FileUtils.
void expectArrivingAssets();

}  // namespace web
