// Where the SMTP client writes its trace lines and status texts; the sending layer supplies
// one, so the client needs nothing above it.
#pragma once

#include <string_view>

namespace sv {

class MailTraceSink {
public:
    virtual ~MailTraceSink() = default;
    virtual void MailTrace(std::string_view line) = 0;
    virtual void MailStatus(std::string_view text) = 0;
};

}  // namespace sv
