// The demo job in a test's folder (the demo-job tool writes scans/ and demo.svp), projects made
// from it, and the lines of an error file.
#pragma once

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QString>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sv::test {

// Writes the demo job into the folder; false when the tool failed.
inline bool WriteDemoJob(const TempDir& dir) {
    return QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(dir.path())}) == 0;
}

// A copy of the demo project (name in the folder) with each element put first into its section
// ({"Output", "<PostProc>102</PostProc>"}); a section the project lacks is added to it.
inline std::string DemoProjectWith(const TempDir& dir, const std::string& name,
                                   const std::vector<std::pair<std::string, std::string>>& elements) {
    std::string project = ReadText(dir.File("demo.svp"));
    for (const auto& [section, element] : elements) {
        const std::string open = "<" + section + ">";
        std::size_t at = project.find(open);
        if (at == std::string::npos) {
            at = project.find("<Root>");
            if (at == std::string::npos) throw std::runtime_error("no Root in the demo project");
            project.insert(at + 6, open + "</" + section + ">");
            at += 6;
        }
        project.insert(at + open.size(), element);
    }
    return dir.Write(name, project);
}

// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace sv::test
