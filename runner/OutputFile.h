// OutputFile: the files the runner writes at the user's request (--dump, a script's dump) and
// standard output, with every write checked.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace runner {

// Writes the whole text to the path; false with the reason.
// - No file yet, or a regular file: replaced at once through a temporary file beside it
//   (created exclusively, never through a link), so a reader sees the old or the new text.
// - A device, a pipe or a socket (/dev/stdout, a FIFO): written in place, never replaced. A FIFO
//   that nothing reads is refused rather than waited for.
// - A link: written through, in place, as a shell's "> link" would; the link stays a link.
//   A link to nothing is refused rather than followed to create a file elsewhere.
bool writeOutputFile(const std::string& path, std::string_view text, std::string& whyNot);

// Whether writeOutputFile could write the path, looked at without creating or opening anything:
// refused are a folder, a link to nothing, and a path whose folder is missing or not writable;
// a device, a pipe or a link's target must be writable. False with the reason.
bool checkOutputFile(const std::string& path, std::string& whyNot);

// Replaces whatever is under the path (a link included, never followed) with a new regular file
// holding the text, through a temporary file beside it; false with the reason.
bool replaceFileWhole(const std::string& path, std::string_view text, std::string& whyNot);

// Opens the path for a stream written over a whole run (--record), by the same rules: a new
// file is created exclusively and never through a link, an existing regular file is emptied
// (and refused if a link took its place), a link to an existing file, a device or a pipe is
// written in place (a FIFO that nothing reads is refused). Null with the reason.
std::FILE* openOutputStream(const std::string& path, std::string& whyNot);

// All of the text to standard output, flushed; false with the reason when any of it is lost
// (a full device, a closed pipe).
bool writeStandardOutput(std::string_view text, std::string& whyNot);

}  // namespace runner
