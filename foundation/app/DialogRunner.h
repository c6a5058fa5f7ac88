// Shows modal dialogs. The program's runner calls exec(); a test's runner fills and
// confirms the dialog in place, so no nested event loop is needed.
#pragma once

class QDialog;

namespace korvane {

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Returns the dialog's result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog& dialog);
};

} // namespace korvane
