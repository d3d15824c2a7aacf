// A session's id is its local start time to the second, and its stored results are named by it.
// Two sessions of one computer started in the same second (two command-line runs side by side)
// would store under one name, the later overwriting the earlier: the id is claimed instead.
#pragma once

#include <ctime>
#include <string>

namespace sv {

// The first free id from `start` on: the stored-sessions file of that id and computer is created
// (empty, exclusively, so a process beside this one cannot take it too) and a taken second moves
// on to the next, so the id keeps the form "yyyy-mm-dd_hh-mm-ss". When the folder cannot be
// written, the id of `start` is returned unclaimed (the session log reports the folder itself).
std::string ClaimSessionId(const std::string& sessionsFolder, std::time_t start, const std::string& computer);

// The stored-sessions file name of an id: "<id>.<computer>.svr.xml", or "<id>.svr.xml" without one.
std::string StoredSessionFileName(const std::string& sessionId, const std::string& computer);

// Removes a claim the session never wrote into (an empty file); a written log stays.
void ReleaseUnusedClaim(const std::string& storedFile);

}  // namespace sv
