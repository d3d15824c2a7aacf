// Moving an input file into the processed folder, in two steps a pass's commit stands between:
// its copy is placed under the target name first (a hard link on one file system; else a copy
// written beside the target, on the disk with its name, and linked under it only once whole, so
// that no part of it ever stands there, with the input's last write time), and the input is
// removed only then. A move that fails leaves nothing of the input in the target folder. Raises
// on every failure (source "PostProcessing").
#pragma once

#include "foundation/ReplacingFile.h"

#include <string>

namespace sv {

// Places the input's copy at target, a name no file has. beforeLastStep (may be empty) is told,
// right before the link that makes target, of the file that becomes target.
void PlaceInputCopy(const std::string& input, const std::string& target, const BeforeRename& beforeLastStep = {});

// Removes the input whose copy was placed.
void RemoveMovedInput(const std::string& input);

// Both at once; an input that cannot be removed stays alone (its copy is removed again).
void MoveInputFile(const std::string& input, const std::string& target);

}  // namespace sv
