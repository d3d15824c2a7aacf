// The render helper's side (sortivo-render): renders PDF pages with poppler for the process that
// started it, one request at a time (PdfRenderProtocol.h), until that process closes the socket.
// poppler cannot be stopped part way: the process that asks ends the helper instead, once a
// page's time is spent or its reader stops, and starts another one for the next page.
#pragma once

namespace sv::vx {

// Serves the requests that come over `socket`, handing rows over through the memory file
// `rowsFd`; the helper's exit code (0 once the socket closed).
int ServePdfRenders(int socket, int rowsFd);

}  // namespace sv::vx
