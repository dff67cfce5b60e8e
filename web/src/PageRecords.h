// PageRecords: the game's records in the browser, where every tab of the site shares one
// storage. The settings store holds its changes; the page (site/pre.js) brings the stored file
// in, asks the store to save into it and stores the result, through the two calls below.
#pragma once

namespace web {

// Before the game's first read: the store holds its changes for the page, and a save never
// lowers the best score another tab raised since this one read it.
void holdRecordsForThePage();

}  // namespace web

// The page's calls. zellivan_save_records: 0 when nothing was changed, 1 when the changes were
// written into the data folder for the page to store, 2 when they could not be written.
extern "C" int zellivan_save_records();
// Whether the page stored what the last zellivan_save_records wrote (1) or not (0).
extern "C" void zellivan_records_stored(int stored);
