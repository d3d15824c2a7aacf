// The demo job in a test's folder (the demo-job tool writes scans/ and demo.svp), projects made
// from it, and the lines of an error file.
#pragma once

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QString>

#include <filesystem>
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

// The demo job with a project that deletes its inputs once their pages are in documents, an empty
// input folder, and the error and status files a run writes beside them.
struct DeletingDemoJob {
    DeletingDemoJob() {
        if (!WriteDemoJob(dir)) throw std::runtime_error("the demo job could not be written");
        project = DemoProjectWith(dir, "delete.svp", {{"Output", "<PostProc>102</PostProc>"}});
        in = dir.Folder("in");
    }
    // A scan of the demo job, whole or cut to its first 5000 bytes (a damaged TIFF).
    std::string Scan(const std::string& name, bool damaged = false) const {
        const std::string bytes = ReadText(dir.File("scans/" + name));
        return damaged ? bytes.substr(0, 5000) : bytes;
    }
    // The bytes put into the folder (the input folder when "") whole, by a rename, as a scanner
    // leaves a file.
    void Drop(const std::string& name, const std::string& bytes, const std::string& folder = "") const {
        dir.Write("." + name, bytes);
        std::filesystem::rename(dir.File("." + name), (folder.empty() ? in : folder) + "/" + name);
    }
    std::string Output(const std::string& document) const { return dir.File("out/Output/" + document); }

    TempDir dir;
    std::string project;
    std::string in;
    std::string errors = dir.File("errors.txt");
    std::string status = dir.File("status.xml");
};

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
