// The pictures of the document modes, painted for Sortivo from the parts of the key: the input
// pages (separator pages with their barcode, a second barcode, an alternative symbol, a Folder ID
// page), an arrow, and the documents made of them in one folder or in folders named by barcode
// values. The thread of the windows only.
#pragma once

#include <QImage>

#include <string>

namespace sv {

// The picture of a key of ProfilePictureKeys(); a null image for any other key.
QImage ProfilePicture(const std::string& key);

}  // namespace sv
