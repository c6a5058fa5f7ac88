// A report window's template beside the program: loaded on each search, shown in the
// window's preview, printed and opened in the template editor. A template that cannot be
// read leaves the preview empty and is logged with its text.
#pragma once

#include "report/ReportEngine.h"

class QWidget;

namespace korvane {

class AppContext;
namespace report {
class ReportPreview;
}

class ReportSheet {
public:
    // relativePath under the program's folder ("ReportFile/CW/JsChangeClass.kvr"); builtIn:
    // the layout the editor starts from when the file is missing. builtInShown: the preview
    // shows builtIn as well when the file is missing.
    ReportSheet(AppContext& ctx, QString relativePath, QString builtIn, bool builtInShown = false);

    report::ReportData data;

    QString path() const;
    // Loads the template, lays it out over the data and shows it.
    void show(report::ReportPreview* preview);
    const report::PreparedReport& prepared() const { return m_prepared; }
    // Asks for the printer and prints the laid-out pages; nothing when there are none.
    void print(QWidget* parent);
    // Asks for a file and writes the laid-out pages as a word-processor document.
    void exportDocument(QWidget* parent);
    // The template editor on the file (written from builtIn first when missing); true when
    // the operator saved it.
    bool design(QWidget* parent);

private:
    AppContext& m_ctx;
    QString m_relative, m_builtIn;
    bool m_builtInShown;
    report::PreparedReport m_prepared;
};

} // namespace korvane
