// What a template box's Edit button asks of the name-template editor: the box, its caption, the
// file mode (0: a folder template only), the template its default command gives, the macro lists
// of the three parts (an empty file list: a folder template), the default extension (the text
// behind <DfltExt>) and, for a report's template, the report's name (the text behind
// <ReportName>). An accepted template is set into the box's field.
// Plain data; the thread of the windows.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class ControlField;

struct TemplateEditRequest {
    ControlField* box = nullptr;
    std::string caption;
    std::int32_t fileMode = 0;
    std::string defaultTemplate;
    std::string folderList;
    std::string fileList;
    std::string extList;
    std::string defaultExt;
    std::string reportName;
};

}  // namespace sv
