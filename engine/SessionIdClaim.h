// A session's id is its local start time to the second, and its stored results are named by it.
// Two sessions of one computer started in the same second (two command-line runs side by side)
// would store under one name, the later overwriting the earlier: the id is claimed instead, by
// an empty stored-sessions file, and held by the session's journal (SessionJournal.h) for as
// long as the session runs, so that a claim whose program died can be told from a live one.
#pragma once

#include "sessioncore/SessionJournal.h"

#include <ctime>
#include <memory>
#include <string>

namespace sv {

struct SessionClaim {
    std::string id;
    std::unique_ptr<SessionJournal> journal;  // null when the data folder cannot take one
};

// The first free id from `start` on: its journal is made and held in journalFolder, then the
// stored-sessions file of that id and computer is created (empty, exclusively, so a process
// beside this one cannot take it too); a taken second moves on to the next, so the id keeps the
// form "yyyy-mm-dd_hh-mm-ss". When the folders cannot be written, the id of `start` is returned
// unclaimed and without a journal (the session log reports the folder itself).
SessionClaim ClaimSessionId(const std::string& sessionsFolder, const std::string& journalFolder, std::time_t start,
                            const std::string& computer);

// The stored-sessions file name of an id: "<id>.<computer>.svr.xml", or "<id>.svr.xml" without one.
std::string StoredSessionFileName(const std::string& sessionId, const std::string& computer);

// Removes a claim the session never wrote into (an empty file); a written log stays.
void ReleaseUnusedClaim(const std::string& storedFile);

// Removes every claim (an empty stored-sessions file) whose session no running program holds:
// the ones that sessions killed before their first pass was logged left behind.
void RemoveStaleClaims(const std::string& sessionsFolder, const std::string& journalFolder);

}  // namespace sv
