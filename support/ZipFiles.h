// Adding files to a ZIP archive one at a time until it grows past a size cap; the support
// request packs its text and the chosen session files this way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// Adds files[0..count) to the archive at zipPath (made when missing, added to when present),
// deflated at level (0-9), under their file names alone unless keepPaths, with every "\" in a
// name written "_" (so no extractor reads it as a folder). After each file the
// archive's size is checked; once it passes maxSize (0: no cap) no further file is added (the
// file that passed stays). A name the archive already holds gets " (2)", " (3)"... before its
// extension. Returns 0, or 100 after a failure, with error then saying why; the archive is
// then as it was before the failing file.
int ZipFiles(const std::vector<std::string>& files, int count, const std::string& zipPath, int level,
             bool keepPaths, std::int64_t maxSize, std::string* error = nullptr);

}  // namespace sv
